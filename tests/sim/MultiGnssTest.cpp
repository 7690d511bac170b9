// --talkers gn: NMEA 4.10 output of a receiver of four systems. The combined fix under
// GN, a GSA per system with its system ID, a GSV group per system under its own
// talker with the signal ID, some 25 to 35 satellites in view on plausible orbits, and
// the restart model over all of them.

#include "NmeaLine.h"
#include "ReceivedGnssEpoch.h"
#include "ReceiverProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>

namespace {

// regex_match has to cover the whole text, so a pattern needs no anchors: `\d\d` takes "07" but
// neither "7" nor "107".
bool Matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// What each system looks like on the wire, in the order it is sent.
struct SystemCase {
    const char* legend;
    const char* talker; // of its GSV group
    int systemId;       // GSA field 18
    const char* signalId;
    int firstNumber; // the numbers its satellites carry
    int lastNumber;
};

// The order is part of the test: row s is checked against e.gsa[s] and e.groups[s], and the cold
// start test finds a system's GSA at systemId - 1. A row moved or inserted must keep both true.
constexpr SystemCase kSystems[] = {
    {"GPS, L1 C/A", "GP", 1, "1", 1, 32},
    {"GLONASS in the NMEA range 65-96, G1 C/A", "GL", 2, "1", 65, 96},
    {"Galileo numbered from 1, E1", "GA", 3, "7", 1, 36},
    {"BeiDou numbered from 1, B1I", "GB", 4, "1", 1, 63},
};

// The checks every epoch passes, with or without a fix.
void ExpectWellFormed(const ReceivedGnssEpoch& e) {
    // An ASSERT here leaves only this function, not the test that called it. It guards the
    // dereferences of gga and rmc that follow.
    ASSERT_TRUE(e.gga && e.rmc);
    for (const NmeaLine* line : {&*e.gga, &*e.rmc}) {
        EXPECT_TRUE(line->checksumOk && line->endsWithCrLf) << line->raw;
    }
    EXPECT_EQ(e.rmc->Field(1), e.gga->Field(1)) << "GGA and RMC of one epoch share the time";
    // The count includes the identifier as field 0, so 14 fields make field 13 the last one.
    EXPECT_EQ(e.rmc->fields.size(), 14u) << "RMC ends with the navigational status";
    EXPECT_EQ(e.rmc->Field(13), "V") << e.rmc->raw;

    // Both sizes are asserted before the loop because it indexes gsa and groups with the row
    // number of kSystems.
    ASSERT_EQ(e.gsa.size(), std::size(kSystems));
    ASSERT_EQ(e.groups.size(), std::size(kSystems));
    std::size_t used = 0;
    for (std::size_t s = 0; s < std::size(kSystems); ++s) {
        const SystemCase& c = kSystems[s];
        SCOPED_TRACE(c.legend);
        const NmeaLine& gsa = e.gsa[s];
        EXPECT_TRUE(gsa.checksumOk && gsa.endsWithCrLf) << gsa.raw;
        ASSERT_EQ(gsa.fields.size(), 19u) << gsa.raw;
        EXPECT_EQ(gsa.IntField(18), c.systemId) << gsa.raw;
        // Each GSA is compared with the first one, not with a fixed value, so the check holds with
        // a fix and without one.
        for (std::size_t f = 1; f <= 2; ++f) {
            EXPECT_EQ(gsa.Field(f), e.gsa[0].Field(f)) << "one fix mode for all: " << gsa.raw;
        }
        for (std::size_t f = 15; f <= 17; ++f) {
            EXPECT_EQ(gsa.Field(f), e.gsa[0].Field(f)) << "one solution's DOPs: " << gsa.raw;
        }
        // A used satellite must also be in its system's GSV group and have a signal there. The GSA
        // number is text with a leading zero, so atoi turns "05" into 5 for the lookup.
        for (const std::string& number : e.Used(c.systemId)) {
            EXPECT_TRUE(Matches(number, R"(\d\d)")) << number;
            const auto* sat = e.Find(c.talker, std::atoi(number.c_str()));
            ASSERT_NE(sat, nullptr) << "used " << number << " is not in the group";
            EXPECT_FALSE(sat->snr.empty()) << "used " << number << " has no signal";
            ++used;
        }

        const ReceivedGnssEpoch::Group& group = e.groups[s];
        ASSERT_EQ(group.talker, c.talker);
        const int messages = group.messages.front().IntField(1);
        const int inView = group.messages.front().IntField(3);
        // Four satellites fit in a message, so the division rounds up: 9 in view give (9 + 3) / 4
        // = 3 messages. With none in view the quotient is 0, and max still asks for one message.
        EXPECT_EQ(messages, std::max(1, (inView + 3) / 4));
        ASSERT_EQ(static_cast<int>(group.messages.size()), messages);
        for (int m = 0; m < messages; ++m) {
            const NmeaLine& msg = group.messages[static_cast<std::size_t>(m)];
            EXPECT_TRUE(msg.checksumOk && msg.endsWithCrLf) << msg.raw;
            EXPECT_EQ(msg.IntField(1), messages) << msg.raw;
            EXPECT_EQ(msg.IntField(2), m + 1) << msg.raw;
            EXPECT_EQ(msg.IntField(3), inView) << msg.raw;
            // All messages but the last are full. For 9 in view in 3 messages the last holds 9 - 4
            // * 2 = 1 satellite, which makes 4 + 4 * 1 + 1 = 9 fields: the identifier, three
            // header fields, four for the satellite and the signal ID. A full message has 21.
            const int here = m + 1 < messages ? 4 : inView - 4 * (messages - 1);
            ASSERT_EQ(msg.fields.size(), static_cast<std::size_t>(4 + 4 * here + 1)) << msg.raw;
            EXPECT_EQ(msg.fields.back(), c.signalId) << msg.raw;
        }
        EXPECT_EQ(e.InViewCount(c.talker), inView);
        std::set<int> numbers;
        for (const auto& sat : e.satellites) {
            if (sat.talker != c.talker) {
                continue;
            }
            // insert reports false for a number already in the set, which catches a satellite
            // listed twice under one talker. The set starts afresh for each system, so two systems
            // may use the same number.
            EXPECT_TRUE(numbers.insert(sat.number).second) << sat.number << " twice";
            EXPECT_GE(sat.number, c.firstNumber);
            EXPECT_LE(sat.number, c.lastNumber);
            EXPECT_GE(sat.elevation, 0);
            EXPECT_LE(sat.elevation, 90);
            EXPECT_GE(sat.azimuth, 0);
            EXPECT_LT(sat.azimuth, 360);
            EXPECT_TRUE(sat.snr.empty() || Matches(sat.snr, R"(\d\d)")) << sat.snr;
        }
    }
    // used has been summed over all four systems by now, so the comparison has to stay after the
    // loop.
    EXPECT_EQ(e.gga->IntField(7), static_cast<int>(used))
        << "GGA counts the used satellites of every system";
}

TEST(MultiGnss, EachEpochHasTheCombinedFixAGsaPerSystemAndAGsvGroupPerTalker) {
    ReceiverProcess receiver({"--seed", "81", "--time-scale", "20", "--talkers", "gn"});
    ASSERT_TRUE(receiver.Connect());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("epoch " + std::to_string(i));
        const auto e = ReceivedGnssEpoch::Read(receiver);
        ASSERT_TRUE(e) << "no complete epoch";
        if (i == 0) {
            // Only the first epoch has the greeting in front of it, and nothing else may come with
            // it.
            ASSERT_EQ(e->before.size(), 1u);
            EXPECT_EQ(e->before[0].raw, "$PFTXTQYM-FIX-SIM-1.0*09\r\n");
        }
        ExpectWellFormed(*e);
        ASSERT_TRUE(e->HasFix());
        // Latitude has two digits of degrees and longitude three, each followed by two of minutes,
        // so the patterns ask for four and five digits before the point. Leading zeros must be
        // sent.
        EXPECT_TRUE(Matches(e->gga->Field(2), R"(\d{4}\.\d{4})")) << e->gga->raw;
        EXPECT_TRUE(Matches(e->gga->Field(4), R"(\d{5}\.\d{4})")) << e->gga->raw;
        EXPECT_EQ(e->gga->Field(8), e->gsa[0].Field(16)) << "one HDOP for GGA and GSA";
        EXPECT_EQ(e->rmc->Field(2), "A");
        EXPECT_EQ(e->gsa[0].Field(2), "3");
        for (const SystemCase& c : kSystems) {
            EXPECT_GE(e->Used(c.systemId).size(), 3u) << c.legend << " helps the fix";
        }
    }
}

TEST(MultiGnss, AboutTwentyFiveToThirtyFiveSatellitesAreInViewAllDayOnOrbitsThatMoveSmoothly) {
    // A flood advances one epoch per epoch sent: at 0.01 Hz, a day in 864 epochs.
    constexpr int kEpochs = 864;
    ReceiverProcess receiver(
        {"--seed", "82", "--flood", "max", "--rate", "0.01", "--talkers", "gn"});
    ASSERT_TRUE(receiver.Connect());
    std::optional<ReceivedGnssEpoch> previous;
    long total = 0;
    // The start values lie outside the accepted limits, so the first epoch replaces both.
    int fewest = 100, most = 0;
    for (int i = 0; i < kEpochs; ++i) {
        auto e = ReceivedGnssEpoch::Read(receiver);
        ASSERT_TRUE(e) << "epoch " << i;
        const int inView = static_cast<int>(e->satellites.size());
        total += inView;
        fewest = std::min(fewest, inView);
        most = std::max(most, inView);
        ASSERT_TRUE(e->HasFix()) << "epoch " << i;
        for (const SystemCase& c : kSystems) {
            EXPECT_GE(e->InViewCount(c.talker), 3) << c.legend << ", epoch " << i;
        }
        if (previous) {
            // 100 s apart: a satellite of any of the four systems moves a degree or so.
            for (const auto& sat : e->satellites) {
                // A satellite missing from the previous epoch has just come into view and has
                // nothing to be compared with. Only elevation is checked: azimuth wraps from 359
                // to 0 and can swing widely near the zenith even when the motion is smooth.
                const auto* before = previous->Find(sat.talker, sat.number);
                if (before != nullptr) {
                    EXPECT_LE(std::abs(sat.elevation - before->elevation), 3)
                        << sat.talker << sat.number << " at epoch " << i;
                }
            }
        }
        // The move comes last because it empties e, which the checks above still read.
        previous = std::move(e);
    }
    const double mean = static_cast<double>(total) / kEpochs;
    RecordProperty("in view", std::to_string(fewest) + " to " + std::to_string(most) + ", mean " +
                                  std::to_string(mean));
    // The mean has to lie within 25 to 35, while a single epoch may stray to 20 or 40.
    EXPECT_GE(mean, 25.0);
    EXPECT_LE(mean, 35.0);
    EXPECT_GE(fewest, 20);
    EXPECT_LE(most, 40);
}

TEST(MultiGnss, AColdStartLosesTheFixOfEverySystemAndRegainsItWithAllOfThem) {
    ReceiverProcess receiver(
        {"--seed", "83", "--flood", "max", "--talkers", "gn", "--boot", "cold"});
    ASSERT_TRUE(receiver.Connect());
    // Holds the most satellites each talker had in view in an epoch without a fix. A talker's
    // entry starts at 0 when first used, so a system never seen during the search fails the last
    // check.
    std::map<std::string, int> mostWithoutFix;
    int epochs = 0;
    std::optional<ReceivedGnssEpoch> fixed;
    for (; epochs < 100 && !fixed; ++epochs) {
        auto e = ReceivedGnssEpoch::Read(receiver);
        ASSERT_TRUE(e) << "epoch " << epochs;
        ExpectWellFormed(*e);
        if (e->HasFix()) {
            fixed = std::move(e);
            // Leaving by break skips the increment, so epochs counts just the epochs without a
            // fix: if the first fix comes at index 40, epochs is 40.
            break;
        }
        EXPECT_EQ(e->rmc->Field(2), "V");
        for (const SystemCase& c : kSystems) {
            // Fix mode 1 in a GSA means no fix. It must show in the GSA of every system, along
            // with an empty list of used satellites.
            EXPECT_EQ(e->gsa[static_cast<std::size_t>(c.systemId - 1)].Field(2), "1");
            EXPECT_TRUE(e->Used(c.systemId).empty()) << c.legend;
            mostWithoutFix[c.talker] = std::max(mostWithoutFix[c.talker], e->InViewCount(c.talker));
        }
    }
    ASSERT_TRUE(fixed) << "no fix after " << epochs << " epochs";
    // A cold start takes 36 to 44 simulated seconds: one epoch each.
    EXPECT_GE(epochs, 36);
    EXPECT_LE(epochs, 45);
    for (const SystemCase& c : kSystems) {
        EXPECT_GE(fixed->Used(c.systemId).size(), 3u) << c.legend;
        EXPECT_GT(mostWithoutFix[c.talker], 0) << c.legend << " found again during the search";
    }
}

} // namespace
