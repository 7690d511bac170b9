// Navigation initialisation: a sound $PSRF101 drops the fix, satellites come back one
// by one, and a fix returns after a time to first fix that depends on the reset mode.
// A sentence with a wrong checksum or an unknown reset configuration changes nothing.

#include "NmeaLine.h"
#include "ReceivedEpoch.h"
#include "ReceiverProcess.h"
#include "TempDir.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kNavInitBody = "PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";

std::string StartSentence(int resetConfig) {
    return NmeaLine::Sentence(kNavInitBody + std::to_string(resetConfig));
}

int TrackedCount(const ReceivedEpoch& e) {
    int n = 0;
    for (const auto& sat : e.satellites) {
        n += sat.snr.empty() ? 0 : 1;
    }
    return n;
}

struct RestartCase {
    const char* legend;
    int resetConfig;
    const char* modeName;
    // Bounds on the simulated time from the last epoch before the restart to the first
    // with a fix: the time to first fix plus up to one epoch of waiting for it.
    double minSeconds;
    double maxSeconds;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class Restart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(Restart, DropsTheFixAndRegainsItAfterTheModesTimeToFirstFix) {
    const RestartCase& c = GetParam();
    TempDir dir;
    const std::string ttffLog = dir.File("ttff.txt");
    // 50 simulated seconds a wall second: a clear-memory start takes about one second.
    ReceiverProcess receiver({"--seed", "51", "--time-scale", "50", "--ttff-log", ttffLog});
    ASSERT_TRUE(receiver.Connect());
    auto before = ReceivedEpoch::Read(receiver);
    ASSERT_TRUE(before && before->HasFix());
    const int inViewWithFix = static_cast<int>(before->satellites.size());

    ASSERT_TRUE(receiver.Send(StartSentence(c.resetConfig)));
    std::optional<ReceivedEpoch> lastFixBefore = before;
    std::vector<ReceivedEpoch> acquiring;
    std::optional<ReceivedEpoch> fixAgain;
    bool restarted = false;
    for (int i = 0; i < 200 && !fixAgain; ++i) {
        auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value()) << "stream stopped";
        if (!restarted) {
            // The version sentence marks the moment the receiver took the sentence.
            restarted = std::any_of(e->before.begin(), e->before.end(), [](const NmeaLine& l) {
                return l.Id().find("FTXTQYM") != std::string::npos;
            });
            if (!restarted) {
                ASSERT_TRUE(e->HasFix());
                lastFixBefore = e;
                continue;
            }
        }
        if (e->HasFix()) {
            fixAgain = e;
        } else {
            acquiring.push_back(*e);
        }
    }
    ASSERT_TRUE(restarted) << "no version sentence after the start sentence";
    ASSERT_TRUE(fixAgain.has_value()) << "no fix within 200 epochs";
    ASSERT_FALSE(acquiring.empty()) << "the fix must drop at once";

    for (const ReceivedEpoch& e : acquiring) {
        EXPECT_EQ(e.gga->Field(6), "0") << e.gga->raw;
        EXPECT_EQ(e.rmc->Field(2), "V") << e.rmc->raw;
        EXPECT_EQ(e.gsa->Field(2), "1") << e.gsa->raw;
        EXPECT_TRUE(e.UsedPrns().empty()) << e.gsa->raw;
    }
    // Satellites are found and tracked one by one (a hot start is over too soon for a
    // 1 Hz stream to show it).
    const ReceivedEpoch& first = acquiring.front();
    if (c.resetConfig != 1) {
        EXPECT_LT(TrackedCount(first), TrackedCount(*fixAgain));
        EXPECT_LT(static_cast<int>(first.satellites.size()), inViewWithFix);
        for (std::size_t i = 1; i < acquiring.size(); ++i) {
            EXPECT_GE(TrackedCount(acquiring[i]) + 1, TrackedCount(acquiring[i - 1]))
                << "tracking lost at " << acquiring[i].Time();
        }
    }

    double seconds = fixAgain->SecondsOfDay() - lastFixBefore->SecondsOfDay();
    if (seconds < 0) {
        seconds += 86'400.0;
    }
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);

    // The TTFF log holds the same start, timed from the sentence's arrival.
    std::istringstream log(TempDir::Read(ttffLog));
    std::string mode;
    int config = 0;
    long long simMs = 0;
    long long wallMs = 0;
    ASSERT_TRUE(log >> mode >> config >> simMs >> wallMs) << TempDir::Read(ttffLog);
    EXPECT_EQ(mode, c.modeName);
    EXPECT_EQ(config, c.resetConfig);
    EXPECT_LE(simMs, std::llround(seconds * 1000.0));
    EXPECT_GT(simMs, std::llround(seconds * 1000.0) - 1000);
    EXPECT_GE(wallMs, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Restart,
                         ::testing::Values(
                             // Hot: never under a second, which the tool would not take as a fix.
                             RestartCase{"hot start", 1, "hot", 1.1, 2.9 + 1.0},
                             RestartCase{"warm start", 2, "warm", 27.0, 33.0 + 1.0},
                             RestartCase{"cold start", 4, "cold", 36.0, 44.0 + 1.0},
                             RestartCase{"clear memory", 8, "clear", 41.0, 49.0 + 1.0}),
                         [](const auto& info) { return std::string(info.param.modeName); });

struct IgnoredCase {
    const char* legend;
    std::string bytes;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class IgnoredInput : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredInput, LeavesTheFixAloneWhileASoundSentenceStillRestarts) {
    ReceiverProcess receiver({"--seed", "52", "--time-scale", "50"});
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    ASSERT_TRUE(receiver.Send(GetParam().bytes));
    // Ten epochs, 0.2 s: the sentence has long been read, and nothing changed.
    for (int i = 0; i < 10; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        EXPECT_TRUE(e->HasFix()) << GetParam().legend << ": " << e->gga->raw;
        EXPECT_FALSE(e->HasBefore("$PFTXTQYM")) << GetParam().legend << ": restarted";
    }
    // The input side still works after the noise.
    ASSERT_TRUE(receiver.Send(StartSentence(4)));
    bool lostFix = false;
    for (int i = 0; i < 10 && !lostFix; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        lostFix = !e->HasFix();
    }
    EXPECT_TRUE(lostFix) << "a sound cold start after " << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, IgnoredInput,
    ::testing::Values(
        IgnoredCase{"wrong checksum", NmeaLine::Sentence(std::string(kNavInitBody) + "4", 0x29)},
        IgnoredCase{"no checksum", "$" + std::string(kNavInitBody) + "4\r\n"},
        IgnoredCase{"damaged in transit",
                    "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,2*28\r\n"},
        IgnoredCase{"unknown reset configuration", StartSentence(3)},
        IgnoredCase{"field missing", NmeaLine::Sentence("PSRF101,-2686700,-4304200,3851624,4")},
        IgnoredCase{"binary noise", std::string("\x00\xff\x13\x11$*\x80\r\n\x1b[A\r", 13)},
        IgnoredCase{"overlong line", "$PSRF101," + std::string(400, '9') + "*00\r\n"}),
    LegendName<IgnoredCase>);

TEST(RestartInput, SentenceSplitOverSeveralWritesIsTakenWhole) {
    ReceiverProcess receiver({"--seed", "53", "--time-scale", "50"});
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    const std::string sentence = StartSentence(8);
    ASSERT_TRUE(receiver.Send(sentence.substr(0, 10)));
    ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    ASSERT_TRUE(receiver.Send(sentence.substr(10)));
    const auto lines =
        receiver.ReadUntil([](const std::string& l) { return l.rfind("$PFTXTQYM", 0) == 0; });
    EXPECT_FALSE(lines.empty()) << "no restart";
}

TEST(RestartInput, BootOptionStartsWithoutAFix) {
    ReceiverProcess receiver({"--seed", "54", "--time-scale", "50", "--boot", "cold"});
    ASSERT_TRUE(receiver.Connect());
    const auto e = ReceivedEpoch::Read(receiver);
    ASSERT_TRUE(e.has_value());
    // Connected within the first simulated seconds of a 36-44 s cold start.
    EXPECT_FALSE(e->HasFix()) << e->gga->raw;
}

} // namespace
