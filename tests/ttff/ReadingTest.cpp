// What the tool reads: the Settings page's start-test logs, the receiver's GGA and version
// sentences, the family a receiver gives away, and its own command line.
#include "tools/OptionTable.h"
#include "tools/ttff/FixSentence.h"
#include "tools/ttff/StartCampaign.h"
#include "tools/ttff/StartLogReader.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct LogLineCase {
    const char* legend;
    const char* line;
    bool readable;
    int number;
    long long seconds;
};

void PrintTo(const LogLineCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class LogLine : public ::testing::TestWithParam<LogLineCase> {};

TEST_P(LogLine, ReadsNumberAndWholeSeconds) {
    const LogLineCase& c = GetParam();
    int number = -1;
    long long seconds = -1;
    ASSERT_EQ(StartLogReader::ParseLine(c.line, number, seconds), c.readable);
    if (c.readable) {
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(seconds, c.seconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartLogReader, LogLine,
    ::testing::Values(LogLineCase{"FirstFixAfter35Seconds", "001 00:00:35", true, 1, 35},
                      LogLineCase{"FourDigitNumberAfter999", "1000 01:02:03", true, 1000, 3723},
                      LogLineCase{"HundredHoursOrMore", "007 100:00:01", true, 7, 360001},
                      LogLineCase{"MinutesPast59", "001 00:60:00", false, 0, 0},
                      LogLineCase{"SecondsPast59", "001 00:00:60", false, 0, 0},
                      LogLineCase{"OneDigitHours", "001 0:00:35", false, 0, 0},
                      LogLineCase{"NoBlank", "00100:00:35", false, 0, 0},
                      LogLineCase{"TwoBlanks", "001  00:00:35", false, 0, 0},
                      LogLineCase{"TrailingText", "001 00:00:35 x", false, 0, 0},
                      LogLineCase{"Signed", "-01 00:00:35", false, 0, 0},
                      LogLineCase{"Words", "cold start", false, 0, 0}),
    [](const ::testing::TestParamInfo<LogLineCase>& info) { return info.param.legend; });

TEST(StartLogReader, ModeComesFromTheName) {
    EXPECT_EQ(StartLogReader::ModeFromName("QYM_GPS_NAV_INIT_HS_20261224_100000.txt"), "hot");
    EXPECT_EQ(StartLogReader::ModeFromName("logs/QYM_GPS_NAV_INIT_WS_20261224_100000.txt"), "warm");
    EXPECT_EQ(StartLogReader::ModeFromName("/a/QYM_GPS_NAV_INIT_CS_20261224_100000.txt"), "cold");
    EXPECT_EQ(StartLogReader::ModeFromName("QYM_GPS_NAV_INIT_CM_20261224_100000.txt"), "clear");
    EXPECT_FALSE(StartLogReader::ModeFromName("QYM_GPS_20261224_100000.txt"));
    EXPECT_FALSE(StartLogReader::ModeFromName("QYM_GPS_NAV_INIT_XS_20261224_100000.txt"));
    EXPECT_FALSE(StartLogReader::ModeFromName("QYM_GPS_NAV_INIT_CS/ttff.txt"));
}

TEST(StartLogReader, BadLinesAreNamedByNumberAndTheRestKept) {
    const StartLogReader::Log log =
        StartLogReader::Parse("QYM_GPS_NAV_INIT_CS_20261224_100000.txt",
                              "001 00:00:41\r\n002 00:00:3\r\n\r\n003 00:00:39\r\n004 00:00:4");
    EXPECT_EQ(log.mode, "cold");
    ASSERT_EQ(log.starts.size(), 2u);
    EXPECT_EQ(log.starts[0].number, 1);
    EXPECT_EQ(*log.starts[0].ttffMs, 41000);
    EXPECT_EQ(log.starts[1].number, 3);
    EXPECT_EQ(log.starts[1].mode, "cold");
    EXPECT_EQ(log.starts[1].result, StartResult::Fix);
    // The cut last line of a log whose test was still running is reported like any other.
    ASSERT_EQ(log.badLines.size(), 2u);
    EXPECT_EQ(log.badLines[0].line, 2);
    EXPECT_EQ(log.badLines[0].text, "002 00:00:3");
    EXPECT_EQ(log.badLines[1].line, 5);
}

TEST(FixSentence, ReadsTheFixOfAGga) {
    const FixSentence::Gga gga = FixSentence::ReadGga(
        "$GPGGA,120001.000,3723.2692,N,12158.3550,W,1,10,0.9,22.4,M,0.0,M,,0000*46");
    EXPECT_EQ(gga.quality, "1");
    EXPECT_EQ(gga.satellitesUsed, 10);
    EXPECT_DOUBLE_EQ(*gga.hdop, 0.9);
    EXPECT_NEAR(*gga.latitude, 37 + 23.2692 / 60, 1e-12);
    EXPECT_NEAR(*gga.longitude, -(121 + 58.3550 / 60), 1e-12);

    const FixSentence::Gga none =
        FixSentence::ReadGga("$GPGGA,120002.000,,,,,0,00,,,M,0.0,M,,0000*5A");
    EXPECT_EQ(none.quality, "0");
    EXPECT_FALSE(none.latitude || none.longitude || none.hdop);
    // A damaged position is unknown, not zero.
    EXPECT_FALSE(FixSentence::ReadGga("$GPGGA,1,37x3.2,S,12158.3,E,1,4,1.0*00").latitude);
    EXPECT_NEAR(*FixSentence::ReadGga("$GPGGA,1,3723.2,S,00158.3,E,1,4,1.0*00").latitude,
                -(37 + 23.2 / 60), 1e-12);
    // A position that cannot be true is unknown too, though every character is a digit.
    for (const char* gga : {"$GPGGA,1,9999.9999,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,-3723.2692,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,3723.2692e5,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,3760.0000,N,12158.3550,W,1,4,1.0*00"})
        EXPECT_FALSE(FixSentence::ReadGga(gga).latitude) << gga;
    EXPECT_FALSE(FixSentence::ReadGga("$GPGGA,1,3723.2692,N,18100.0000,W,1,4,1.0*00").longitude);
}

TEST(FixSentence, TalkersAndTheVersionText) {
    EXPECT_TRUE(FixSentence::IsGga("$GPGGA,1,2", false));
    EXPECT_FALSE(FixSentence::IsGga("$GNGGA,1,2", false));
    EXPECT_TRUE(FixSentence::IsGga("$GNGGA,1,2", true));
    EXPECT_FALSE(FixSentence::IsGga("$GPGGAX,1", true));
    EXPECT_FALSE(FixSentence::IsGga("$GPRMC,1", true));
    EXPECT_EQ(FixSentence::VersionText("$PFTXTQYM-FIX-SIM-1.0*09"), "QYM-FIX-SIM-1.0");
    // Only field 0 holds the token, as the Information page reads it.
    EXPECT_FALSE(FixSentence::VersionText("$PSRF,FTXTQYM-1*00"));
}

struct ArrivalCase {
    const char* legend;
    std::chrono::nanoseconds t0;      // on the monotonic clock
    std::chrono::nanoseconds arrival; // after t0
    uint32_t minimumMs;
    StartRule::Verdict verdict;
};

void PrintTo(const ArrivalCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class FixArrival : public ::testing::TestWithParam<ArrivalCase> {};

// The minimum interval holds for the exact time between command and fix, wherever the two
// fall between millisecond ticks.
TEST_P(FixArrival, IsJudgedByTheExactTimeSinceTheCommand) {
    using Clock = StartCampaign::Clock;
    const ArrivalCase& c = GetParam();
    const Clock::time_point t0(std::chrono::duration_cast<Clock::duration>(c.t0));
    const Clock::time_point arrival = t0 + std::chrono::duration_cast<Clock::duration>(c.arrival);
    EXPECT_EQ(StartCampaign::JudgeArrival({1, 0, false}, t0, arrival, c.minimumMs), c.verdict);
}

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

INSTANTIATE_TEST_SUITE_P(
    StartCampaign, FixArrival,
    ::testing::Values(
        // Ticks cut apart: 1000.6 ms -> 1000, 2000.5 ms -> 2000, a "second" of 999.9 ms.
        ArrivalCase{"A999_9MsAcrossATickIsTooSoon", microseconds(1'000'600), microseconds(999'900),
                    1000, StartRule::Verdict::TooSoon},
        ArrivalCase{"OneNanosecondShortIsTooSoon", microseconds(1'000'600),
                    milliseconds(1000) - nanoseconds(1), 1000, StartRule::Verdict::TooSoon},
        ArrivalCase{"ExactlyTheMinimumCounts", microseconds(1'000'600), milliseconds(1000), 1000,
                    StartRule::Verdict::Counts},
        ArrivalCase{"AScaledMinimumCounts", microseconds(7'300), microseconds(50'000), 50,
                    StartRule::Verdict::Counts},
        ArrivalCase{"BeforeTheCommandIsNotThisStart", seconds(5), -microseconds(100), 1000,
                    StartRule::Verdict::NotThisStart},
        ArrivalCase{"LongAfterIsStillThisStart", seconds(5), seconds(30LL * 24 * 3600), 1000,
                    StartRule::Verdict::Counts}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return info.param.legend; });

const OptionTable& Table() {
    static const OptionTable table({
        {"count", "N", "number of starts"},
        {"mode", "MODE", "hot, warm, cold or clear;\nrequired"},
        {"quiet", "", "no progress"},
        {"help", "", "this text", 'h'},
    });
    return table;
}

TEST(OptionTable, ValuesNextOrAfterEqualsAndTheLastOneCounts) {
    OptionTable::Values values;
    std::string error;
    ASSERT_TRUE(Table().Parse(
        {"--count", "5", "file", "--mode=cold", "--count=7", "--quiet", "-h", "--", "--mode"},
        values, error))
        << error;
    EXPECT_EQ(values.Get("count"), "7");
    EXPECT_EQ(values.Get("mode"), "cold");
    EXPECT_TRUE(values.Has("quiet"));
    EXPECT_TRUE(values.Has("help"));
    EXPECT_EQ(values.Operands(), (std::vector<std::string>{"file", "--mode"}));
    EXPECT_EQ(values.Get("absent", "fallback"), "fallback");
}

TEST(OptionTable, BadCommandLinesAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    for (const Case& c :
         {Case{{"--nope"}, "unknown option --nope"}, Case{{"-x"}, "unknown option -x"},
          Case{{"--count"}, "--count needs a value (N)"},
          Case{{"--quiet=1"}, "--quiet takes no value"}}) {
        OptionTable::Values values;
        std::string error;
        EXPECT_FALSE(Table().Parse(c.args, values, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(OptionTable, HeadingsGroupTheHelpAndAreNoOptions) {
    const OptionTable table({{"link", "PATH", "a link to the terminal"},
                             {"", "", "Replay:"},
                             {"loop", "", "start again at the end"}});
    EXPECT_EQ(table.HelpText(), "  --link PATH   a link to the terminal\n"
                                "\nReplay:\n"
                                "  --loop        start again at the end\n");
    OptionTable::Values values;
    std::string error;
    EXPECT_FALSE(table.Parse({"--=x"}, values, error));
    EXPECT_EQ(error, "unknown option --=x");
}

TEST(OptionTable, HelpListsEveryOptionInOneColumn) {
    EXPECT_EQ(Table().HelpText(), "  --count N     number of starts\n"
                                  "  --mode MODE   hot, warm, cold or clear;\n"
                                  "                required\n"
                                  "  --quiet       no progress\n"
                                  "  --help, -h    this text\n");
}

} // namespace
