// The start-test log's name and line: what the Settings page writes is what summarize reads.
#include "control/StartLog.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Checks the start-test log's text from both sides. Fixed strings go through the parser, good and
// malformed, while lines built from a number and milliseconds must match an exact text and then
// parse back. File names get the same round trip: a path is built for each start mode and the mode
// is recovered from its last part.
struct LogLineCase {
    const char* legend;
    const char* line;
    bool readable;
    int number;
    long long seconds;
};

// Found by googletest through the parameter's own namespace, so it has to stay beside LogLineCase.
void PrintTo(const LogLineCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class LogLine : public ::testing::TestWithParam<LogLineCase> {};

TEST_P(LogLine, ReadsNumberAndWholeSeconds) {
    const LogLineCase& c = GetParam();
    // No readable case expects -1, so a parser that reports success without setting its results
    // fails below.
    int number = -1;
    long long seconds = -1;
    ASSERT_EQ(StartLog::ParseLine(c.line, number, seconds), c.readable);
    // For a refused line only the return value is checked; the zeros in those rows are fillers.
    if (c.readable) {
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(seconds, c.seconds);
    }
}

// Seconds are the whole time added up: 01:02:03 is 3600 + 120 + 3 = 3723, and 100:00:01 is 360000
// + 1.
INSTANTIATE_TEST_SUITE_P(
    StartLog, LogLine,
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

// The page's lines, written and read back: the number padded to three digits and no fewer,
// the time truncated to whole seconds, hours past two digits.
TEST(StartLog, WrittenLinesReadBack) {
    struct Case {
        int number;
        uint32_t elapsedMs;
        const char* line;
    };
    // 35'999 ms must give 35 seconds, where rounding would give 36.
    for (const Case& c : {Case{1, 35'999, "001 00:00:35"}, Case{42, 3'723'000, "042 01:02:03"},
                          Case{1000, 0, "1000 00:00:00"}, Case{7, 360'001'500u, "007 100:00:01"}}) {
        EXPECT_EQ(StartLog::Line(c.number, c.elapsedMs), c.line);
        int number = 0;
        long long seconds = 0;
        ASSERT_TRUE(StartLog::ParseLine(StartLog::Line(c.number, c.elapsedMs), number, seconds))
            << c.line;
        EXPECT_EQ(number, c.number);
        // Integer division drops the milliseconds just as the written line does: 360'001'500 gives
        // 360001.
        EXPECT_EQ(seconds, c.elapsedMs / 1000);
    }
}

TEST(StartLog, TheNameSaysTheMode) {
    for (RestartMode mode :
         {RestartMode::Hot, RestartMode::Warm, RestartMode::Cold, RestartMode::ClearMemory}) {
        const std::string path = StartLog::Path(mode, 2026, 12, 24, 10, 0, 5);
        // Keeps what follows the last backslash; without one, npos + 1 wraps to 0 and the whole
        // string stays.
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        EXPECT_EQ(StartLog::ModeFromName(name), mode) << path;
        EXPECT_EQ(StartLog::ModeFromName("logs/" + name), mode) << path;
    }
    EXPECT_EQ(StartLog::Path(RestartMode::Warm, 2024, 1, 2, 3, 4, 5),
              "\\My Documents\\QYM_GPS_NAV_INIT_WS_20240102_030405.txt");
    EXPECT_EQ(StartLog::ModeFromName("/a/QYM_GPS_NAV_INIT_CS_20261224_100000.txt"),
              RestartMode::Cold);
    EXPECT_EQ(StartLog::ModeFromName("QYM_GPS_NAV_INIT_CM_20261224_100000.txt"),
              RestartMode::ClearMemory);
    EXPECT_FALSE(StartLog::ModeFromName("QYM_GPS_20261224_100000.txt"));
    EXPECT_FALSE(StartLog::ModeFromName("QYM_GPS_NAV_INIT_XS_20261224_100000.txt"));
    // The mode code stands only in the directory here, and the file's own name, ttff.txt, has
    // none.
    EXPECT_FALSE(StartLog::ModeFromName("QYM_GPS_NAV_INIT_CS/ttff.txt"));
}

} // namespace
