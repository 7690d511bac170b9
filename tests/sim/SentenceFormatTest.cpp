// The sentences as the tool reads them: checksums, endings and the field layout that
// its decoders take by position.

#include "NmeaLine.h"
#include "ReceivedEpoch.h"
#include "ReceiverProcess.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

namespace {

// The pattern must cover the whole text, so the patterns need no anchors: "[NS]" takes exactly one
// letter, and an empty field fails.
bool Matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// Seconds from the start of the day, for times that may pass midnight.
double LaterBy(const ReceivedEpoch& later, const ReceivedEpoch& earlier) {
    // A negative difference means that midnight lies between the two: from 86399.5 to 0.0 is
    // -86399.5, and adding a day gives 0.5. This holds only for epochs less than a day apart.
    double d = later.SecondsOfDay() - earlier.SecondsOfDay();
    return d < 0 ? d + 86'400.0 : d;
}

class SentenceFormat : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave the function with a plain return. Call it
    // before Epoch() or any use of receiver, which is null until then.
    void Start(std::vector<std::string> args) {
        receiver = std::make_unique<ReceiverProcess>(args);
        ASSERT_TRUE(receiver->Started());
        ASSERT_TRUE(receiver->Connect());
    }
    // A missing epoch is recorded as a failure but does not end the test: the caller gets a
    // default ReceivedEpoch. ASSERT cannot be used here, since the function returns a value.
    ReceivedEpoch Epoch() {
        auto e = ReceivedEpoch::Read(*receiver);
        EXPECT_TRUE(e.has_value()) << "no complete epoch";
        return e.value_or(ReceivedEpoch{});
    }

    // Held by pointer because each test chooses its own arguments. gtest builds a new fixture for
    // each test, so no process is shared between tests.
    std::unique_ptr<ReceiverProcess> receiver;
};

TEST_F(SentenceFormat, EveryLineIsASentenceWithAValidChecksumEndingInCrLf) {
    Start({"--seed", "1", "--time-scale", "20"});
    // Reads raw lines rather than epochs, so sentences that belong to no epoch are checked as
    // well.
    for (int i = 0; i < 60; ++i) {
        const auto raw = receiver->ReadLine();
        ASSERT_TRUE(raw.has_value());
        const NmeaLine line = NmeaLine::Parse(*raw);
        EXPECT_TRUE(line.isSentence) << *raw;
        EXPECT_TRUE(line.checksumOk) << *raw;
        EXPECT_TRUE(line.endsWithCrLf) << *raw;
    }
}

TEST_F(SentenceFormat, VersionSentenceComesFirstWithTheTokenInItsFirstField) {
    Start({"--seed", "1"});
    const NmeaLine first = NmeaLine::Parse(receiver->ReadLine().value_or(""));
    ASSERT_TRUE(first.checksumOk) << first.raw;
    // The identifier counts as field 0, so a sentence without a comma has exactly one field.
    ASSERT_EQ(first.fields.size(), 1u) << "the version text must stand before any comma";
    const std::size_t token = first.Id().find("FTXTQYM");
    ASSERT_NE(token, std::string::npos) << first.raw;
    // 7 is the length of the token. With the token at position 0 the identifier must have at least
    // 8 characters.
    EXPECT_GT(first.Id().size(), token + 7) << "a version text follows the token";
}

TEST_F(SentenceFormat, EpochHoldsGgaRmcGsaAndGsvWithTheFieldsTheToolReads) {
    Start({"--seed", "2", "--time-scale", "20"});
    for (int i = 0; i < 5; ++i) {
        const ReceivedEpoch e = Epoch();
        // The three sentences are optional members and are dereferenced below, so a missing one
        // has to end the test here.
        ASSERT_TRUE(e.gga && e.rmc && e.gsa) << "epoch " << i;

        const NmeaLine& gga = *e.gga;
        EXPECT_TRUE(Matches(gga.Field(1), R"(\d{6}\.\d{3})")) << gga.raw;
        // Latitude is two digits of degrees, then minutes with four decimals. Longitude in field 4
        // has three digits of degrees, hence five digits before its point.
        EXPECT_TRUE(Matches(gga.Field(2), R"(\d{4}\.\d{4})")) << gga.raw;
        EXPECT_TRUE(Matches(gga.Field(3), "[NS]")) << gga.raw;
        EXPECT_TRUE(Matches(gga.Field(4), R"(\d{5}\.\d{4})")) << gga.raw;
        EXPECT_TRUE(Matches(gga.Field(5), "[EW]")) << gga.raw;
        EXPECT_EQ(gga.Field(6), "1") << gga.raw;
        // Altitude is the one number here that may be negative, for a place below sea level.
        EXPECT_TRUE(Matches(gga.Field(9), R"(-?\d+\.\d)")) << gga.raw;
        EXPECT_EQ(gga.Field(10), "M") << gga.raw;

        const NmeaLine& rmc = *e.rmc;
        EXPECT_EQ(rmc.Field(1), gga.Field(1)) << "GGA and RMC of one epoch share the time";
        EXPECT_EQ(rmc.Field(2), "A");
        // RMC has a status in field 2, which GGA lacks, so its latitude and longitude stand one
        // field later than GGA's. They are compared as text and must agree to the last digit.
        EXPECT_EQ(rmc.Field(3), gga.Field(2));
        EXPECT_EQ(rmc.Field(5), gga.Field(4));
        EXPECT_TRUE(Matches(rmc.Field(7), R"(\d+\.\d+)")) << rmc.raw;
        EXPECT_TRUE(Matches(rmc.Field(8), R"(\d+\.\d+)")) << rmc.raw;
        EXPECT_TRUE(Matches(rmc.Field(9), R"(\d{6})")) << rmc.raw;

        const NmeaLine& gsa = *e.gsa;
        // Identifier, selection mode, fix type, twelve PRN slots and three dilution values make
        // 18. Unused slots stay as empty fields, which keeps the last three at positions 15 to 17.
        EXPECT_EQ(gsa.fields.size(), 18u) << gsa.raw;
        EXPECT_EQ(gsa.Field(2), "3") << gsa.raw;
        const std::vector<std::string> used = e.UsedPrns();
        // A fix in three dimensions solves for position and clock, four unknowns, so it needs at
        // least four satellites.
        EXPECT_GE(used.size(), 4u);
        EXPECT_TRUE(Matches(gga.Field(7), R"(\d\d)")) << gga.raw;
        // Field 7 is two digits with a leading zero, so it is compared as a number: "05" equals 5.
        EXPECT_EQ(gga.IntField(7), static_cast<int>(used.size()))
            << "GGA's satellite count is the GSA's used PRNs";
        for (std::size_t f = 15; f <= 17; ++f) {
            EXPECT_TRUE(Matches(gsa.Field(f), R"(\d+\.\d)")) << gsa.raw;
        }
        EXPECT_EQ(gsa.Field(16), gga.Field(8)) << "one HDOP for GGA and GSA";
        for (const std::string& prn : used) {
            EXPECT_TRUE(Matches(prn, R"(\d\d)")) << prn;
            // Ties GSA to GSV: a satellite used in the fix must also be listed in view, and with a
            // signal strength.
            const auto* sat = e.Find(prn);
            ASSERT_NE(sat, nullptr) << "used PRN " << prn << " is not in view";
            EXPECT_FALSE(sat->snr.empty()) << "used PRN " << prn << " has no signal";
        }
    }
}

TEST_F(SentenceFormat, GsvGroupCountsAndNumbersItsMessages) {
    Start({"--seed", "3", "--time-scale", "20"});
    for (int i = 0; i < 5; ++i) {
        const ReceivedEpoch e = Epoch();
        ASSERT_FALSE(e.gsv.empty());
        const int messages = e.gsv.front().IntField(1);
        const int inView = e.gsv.front().IntField(3);
        EXPECT_LE(inView, 12);
        EXPECT_LE(messages, 3);
        // Four satellites fit in a message, and the division rounds up: 8 in view give 11 / 4 = 2
        // messages, 9 give 12 / 4 = 3.
        EXPECT_EQ(messages, (inView + 3) / 4);
        // Must be fatal, since messages bounds the index into gsv in the loop below.
        ASSERT_EQ(static_cast<int>(e.gsv.size()), messages);
        for (int m = 0; m < messages; ++m) {
            const NmeaLine& msg = e.gsv[static_cast<std::size_t>(m)];
            EXPECT_EQ(msg.IntField(1), messages) << msg.raw;
            EXPECT_EQ(msg.IntField(2), m + 1) << msg.raw;
            EXPECT_TRUE(Matches(msg.Field(3), R"(\d\d)")) << msg.raw;
            // Every message but the last is full. With 10 in view in 3 messages, the last holds 10
            // - 4 * 2 = 2 satellites.
            const int here = m + 1 < messages ? 4 : inView - 4 * (messages - 1);
            // Four leading fields (identifier, message count, message number, satellites in view),
            // then four for each satellite. A message with 2 satellites has 4 + 8 = 12 fields,
            // with no empty padding.
            EXPECT_EQ(msg.fields.size(), static_cast<std::size_t>(4 + 4 * here)) << msg.raw;
        }
        ASSERT_EQ(static_cast<int>(e.satellites.size()), inView);
        std::set<std::string> prns;
        for (const auto& sat : e.satellites) {
            EXPECT_TRUE(Matches(sat.prn, R"(\d\d)")) << sat.prn;
            // insert reports false in second when the PRN is already in the set, which reveals a
            // satellite listed twice.
            EXPECT_TRUE(prns.insert(sat.prn).second) << "PRN " << sat.prn << " twice";
            EXPECT_GE(sat.elevation, 0);
            EXPECT_LE(sat.elevation, 90);
            EXPECT_GE(sat.azimuth, 0);
            // North is 0, so 360 itself is not allowed.
            EXPECT_LT(sat.azimuth, 360);
            EXPECT_TRUE(sat.snr.empty() || Matches(sat.snr, R"(\d\d)")) << sat.snr;
        }
    }
}

// Degrees are signed, south and west negative. The sentences carry no sign, so the expected
// letters are given separately. The legend also becomes the case's name and must be unique.
struct PositionCase {
    const char* legend;
    std::vector<std::string> args;
    double latitudeDeg;
    double longitudeDeg;
    const char* hemispheres; // latitude letter, longitude letter
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PositionCase.
void PrintTo(const PositionCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class ReportedPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ReportedPosition, IsTheGivenPlaceWithinAFewMetres) {
    const PositionCase& c = GetParam();
    std::vector<std::string> args{"--seed", "4", "--time-scale", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ReceiverProcess receiver(args);
    ASSERT_TRUE(receiver.Connect());
    const auto e = ReceivedEpoch::Read(receiver);
    ASSERT_TRUE(e && e->HasFix());
    const std::string lat = e->gga->Field(2);
    const std::string lon = e->gga->Field(4);
    // The first two digits are degrees and the rest minutes: "3352.1280" gives 33 + 52.128 / 60 =
    // 33.8688. Longitude is split after three digits, so "00015.0000" gives 0.25.
    const double latDeg =
        std::atof(lat.substr(0, 2).c_str()) + std::atof(lat.substr(2).c_str()) / 60.0;
    const double lonDeg =
        std::atof(lon.substr(0, 3).c_str()) + std::atof(lon.substr(3).c_str()) / 60.0;
    // 0.0002 degrees is about 20 m: well above the wander of a standing receiver.
    EXPECT_NEAR(latDeg, std::fabs(c.latitudeDeg), 2e-4) << lat;
    EXPECT_NEAR(lonDeg, std::fabs(c.longitudeDeg), 2e-4) << lon;
    // The comparisons above drop the sign, so a place in the wrong hemisphere is noticed only
    // here.
    EXPECT_EQ(e->gga->Field(3) + e->gga->Field(5), c.hemispheres);
}

// The last case guards the fixed split between degrees and minutes: 5.5 must come as "0530.0000",
// since the first two characters of "530.0000" would be read as 53 degrees.
INSTANTIATE_TEST_SUITE_P(
    Places, ReportedPosition,
    ::testing::Values(
        PositionCase{"the start sentences' seed, ECEF -2686700 -4304200 3851624",
                     {},
                     37.387815,
                     -121.972586,
                     "NW"},
        PositionCase{
            "south and east", {"--lat", "-33.8688", "--lon", "151.2093"}, -33.8688, 151.2093, "SE"},
        PositionCase{"single-digit degrees are zero-padded",
                     {"--lat", "5.5", "--lon", "-0.25"},
                     5.5,
                     -0.25,
                     "NW"}),
    LegendName<PositionCase>);

TEST_F(SentenceFormat, TimeAdvancesByTheEpochPeriodAndTheDateTurnsAtMidnight) {
    // Two epochs a second are 0.5 s apart in simulated time, whatever the time scale. Twelve
    // epochs span 5.5 s, more than the 2 s left before midnight.
    Start({"--seed", "5", "--rate", "2", "--time-scale", "20", "--utc", "2031-12-31T23:59:58Z"});
    std::optional<ReceivedEpoch> previous;
    bool sawNewYear = false;
    for (int i = 0; i < 12; ++i) {
        const ReceivedEpoch e = Epoch();
        if (previous) {
            EXPECT_NEAR(LaterBy(e, *previous), 0.5, 1e-6) << previous->Time() << " -> " << e.Time();
        }
        const std::string date = e.rmc->Field(9);
        // The date is day, month, year in two digits each: 31 December 2031, then 1 January 2032.
        EXPECT_TRUE(date == "311231" || date == "010132") << date;
        if (date == "010132") {
            sawNewYear = true;
            // Date and time must turn together: the new date with a time still at 23:59:59 fails
            // here.
            EXPECT_LT(e.SecondsOfDay(), 60.0);
        }
        previous = e;
    }
    // Without this the test would also pass if the run never reached midnight.
    EXPECT_TRUE(sawNewYear);
}

TEST_F(SentenceFormat, MovingReceiverReportsItsSpeedCourseAndProgress) {
    // 36 knots due east is about 18.5 m a second: the longitude must grow each epoch.
    Start({"--seed", "6", "--time-scale", "20", "--speed", "36", "--course", "90"});
    std::optional<double> previousMinutes;
    for (int i = 0; i < 4; ++i) {
        const ReceivedEpoch e = Epoch();
        EXPECT_EQ(e.rmc->Field(7), "36.00");
        EXPECT_EQ(e.rmc->Field(8), "90.00");
        // Skips the three digits of degrees. The start is near 58.36 minutes and moves by only
        // about 0.013 minutes a second, so the degrees stay the same and comparing minutes is
        // enough.
        const double minutes = std::atof(e.gga->Field(4).substr(3).c_str());
        if (previousMinutes) {
            // West longitude: going east, the minutes shrink.
            EXPECT_LT(minutes, *previousMinutes) << e.gga->raw;
        }
        previousMinutes = minutes;
    }
}

} // namespace
