// What the tool reads: the Settings page's start-test logs, the time of a fix's arrival and
// its own command line. (Its GGAs are read as the pages read them: nmea/GgaReadingTest.)
#include "control/StartRule.h"
#include "tools/ttff/StartCampaign.h"
#include "tools/ttff/StartLogReader.h"
#include "tools/ttff/TtffProgram.h"

#include "support/CaseName.h"
#include "support/ImpossibleNumbers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Parse gets a file name and a text, and no line of the text says how the starts were restarted,
// so the mode expected below has to come from the name. The five lines end in CRLF and the last
// has no line end at all. The blank third line gives neither a start nor a bad line, but it still
// counts when later lines are numbered.
TEST(StartLogReader, BadLinesAreNamedByNumberAndTheRestKept) {
    const StartLogReader::Log log =
        StartLogReader::Parse("QYM_GPS_NAV_INIT_CS_20261224_100000.txt",
                              "001 00:00:41\r\n002 00:00:3\r\n\r\n003 00:00:39\r\n004 00:00:4");
    EXPECT_EQ(log.mode, "cold");
    // Stops the test here on a wrong count, because the checks below index the list.
    ASSERT_EQ(log.starts.size(), 2u);
    EXPECT_EQ(log.starts[0].number, 1);
    // 00:00:41 is 41 s, kept as 41 * 1000 = 41000 ms.
    EXPECT_EQ(*log.starts[0].ttffMs, 41000);
    // The number is the one written in the log, not the position in the list: 002 was dropped, so
    // the second start kept is number 3.
    EXPECT_EQ(log.starts[1].number, 3);
    EXPECT_EQ(log.starts[1].mode, RestartMode::Cold);
    EXPECT_EQ(log.starts[1].result, StartResult::Fix);
    // The cut last line of a log whose test was still running is reported like any other.
    ASSERT_EQ(log.badLines.size(), 2u);
    EXPECT_EQ(log.badLines[0].line, 2);
    // The text is handed back without its carriage return, as a message would quote it.
    EXPECT_EQ(log.badLines[0].text, "002 00:00:3");
    EXPECT_EQ(log.badLines[1].line, 5);
}

// Both times are in nanoseconds so that a case can miss the minimum by a single one, and they are
// signed so that a fix can come before its command.
struct ArrivalCase {
    const char* legend;
    std::chrono::nanoseconds t0;      // on the monotonic clock
    std::chrono::nanoseconds arrival; // after t0
    uint32_t minimumMs;
    StartRule::Verdict verdict;
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter;
// without it a failure would show the struct as raw bytes.
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class FixArrival : public ::testing::TestWithParam<ArrivalCase> {};

// The minimum interval holds for the exact time between command and fix, wherever the two
// fall between millisecond ticks.
TEST_P(FixArrival, IsJudgedByTheExactTimeSinceTheCommand) {
    using Clock = StartCampaign::Clock;
    const ArrivalCase& c = GetParam();
    // The explicit casts compile even if the clock's own duration is coarser than a nanosecond, a
    // conversion that chrono refuses to make implicitly.
    const Clock::time_point t0(std::chrono::duration_cast<Clock::duration>(c.t0));
    const Clock::time_point arrival = t0 + std::chrono::duration_cast<Clock::duration>(c.arrival);
    // The first argument is the same for each case, so the verdict can differ only through the two
    // times and the minimum.
    EXPECT_EQ(StartCampaign::JudgeArrival({1, 0, false}, t0, arrival, c.minimumMs), c.verdict);
}

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// The cases stand on both sides of each border. With a minimum of 1000 ms, 999.999999 ms is too
// soon and exactly 1000 ms counts; 50 ms counts when the minimum passed in is 50. A fix 0.1 ms
// before the command belongs to another start and is not merely too soon. Thirty days are
// 2,592,000,000 ms, more than a signed 32-bit count can hold, and must still count.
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

// The tool's command line, read in this process: each refusal comes before any port or file
// is touched. A value let through by mistake reaches the missing device and gives status 1.
struct Refused {
    int status;
    // Holds the line with its "fixora-ttff: " prefix and without the line end; empty when the tool
    // printed no such line.
    std::string error;
};

// The status and the tool's own first line on standard error (a warning about this machine's
// settings file may come before it).
Refused RunTool(const std::vector<std::string>& args) {
    // The capture has to start before Main and is ended by GetCapturedStderr. GoogleTest allows
    // one capture of the stream at a time, so calls of this function cannot be nested.
    testing::internal::CaptureStderr();
    const int status = TtffProgram::Main(args);
    std::istringstream lines(testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match at the start of the line alone, which makes it a test
        // for the prefix.
        if (line.rfind("fixora-ttff: ", 0) == 0)
            return {status, line};
    }
    return {status, ""};
}

// Complete but for the option under test: port and mode are given, so a refusal can be put down to
// the value appended to it.
const std::vector<std::string> kRun = {"run", "--port", "/nonexistent/ttyUSB9", "--mode", "cold"};

class ImpossibleValue : public ::testing::TestWithParam<ImpossibleNumber> {};

// One instance stands for one text that is no usable number and tries it on ten pairs of command
// and option. The two limits appear under both run and summarize, since each command has to refuse
// them.
TEST_P(ImpossibleValue, IsABadCommandLineForEveryNumericOption) {
    struct Option {
        std::vector<std::string> command;
        const char* name;
    };
    // The log does not exist either, so a bad limit must be refused before the file is opened.
    const std::vector<std::string> summarize = {"summarize",
                                                "/nonexistent/QYM_GPS_NAV_INIT_CS_1.txt"};
    for (const Option& option :
         {Option{kRun, "count"}, Option{kRun, "timeout"}, Option{kRun, "min-ttff"},
          Option{kRun, "settle"}, Option{kRun, "baud"}, Option{kRun, "retries"},
          Option{kRun, "max-p95"}, Option{kRun, "max-timeouts"}, Option{summarize, "max-p95"},
          Option{summarize, "max-timeouts"}}) {
        // A fresh copy for each option; otherwise the bad values of earlier rounds would pile up
        // and the first of them would be the one named.
        std::vector<std::string> args = option.command;
        args.push_back("--" + std::string(option.name));
        args.emplace_back(GetParam().text);
        const Refused refused = RunTool(args);
        EXPECT_EQ(refused.status, TtffProgram::kExitUsage) << option.name << refused.error;
        // Compares the beginning alone, up to "wants ", because the range that follows differs
        // from option to option. RefusedRun below checks whole lines.
        EXPECT_EQ(refused.error.rfind("fixora-ttff: --" + std::string(option.name) + " wants ", 0),
                  0u)
            << refused.error;
    }
}

INSTANTIATE_TEST_SUITE_P(TtffCommandLine, ImpossibleValue, ::testing::ValuesIn(kImpossibleNumbers),
                         LegendName<ImpossibleNumber>);

struct RefusedCase {
    const char* legend;
    std::vector<std::string> args; // after run --mode cold
    const char* error;             // the tool's line on standard error
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class RefusedRun : public ::testing::TestWithParam<RefusedCase> {};

// The case's arguments follow "--mode cold", so ModeNotAMode gives the mode twice and expects the
// later "tepid" to be refused although a good one came first. The expected texts leave out the
// program's prefix, which is added in the comparison.
TEST_P(RefusedRun, NamesTheValueInTheOneForm) {
    std::vector<std::string> args = {"run", "--mode", "cold"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Refused refused = RunTool(args);
    EXPECT_EQ(refused.status, TtffProgram::kExitUsage);
    EXPECT_EQ(refused.error, std::string("fixora-ttff: ") + GetParam().error);
}

// The minimum of 4294967.296 s is 4,294,967,296 ms, one more than 32 unsigned bits hold, so it
// would wrap to 0 if it were converted before its range is checked. COM15: is the first name past
// the list. Settings written behind the port's comma are checked against the same lists as the
// options, but their message quotes the whole port text.
INSTANTIATE_TEST_SUITE_P(
    TtffCommandLine, RefusedRun,
    ::testing::Values(
        RefusedCase{
            "EmptyPort", {"--port="}, "--port wants COM0: to COM14: or a device path, not \"\""},
        RefusedCase{"PortBeyondTheList",
                    {"--port", "COM15:"},
                    "--port wants COM0: to COM14: or a device path, not \"COM15:\""},
        RefusedCase{"PortThatIsNoName",
                    {"--port", "ttyUSB0"},
                    "--port wants COM0: to COM14: or a device path, not \"ttyUSB0\""},
        RefusedCase{"NegativeCount",
                    {"--port", "/dev/x", "--count", "-1"},
                    "--count wants a whole number from 1 to 1000000, not \"-1\""},
        RefusedCase{"NegativeTimeout",
                    {"--port", "/dev/x", "--timeout", "-1"},
                    "--timeout wants a number from 0.001 to 86400, not \"-1\""},
        RefusedCase{"MinimumBeyondTheTicks",
                    {"--port", "/dev/x", "--min-ttff", "4294967.296"},
                    "--min-ttff wants a number from 0 to 86400, not \"4294967.296\""},
        RefusedCase{"NegativeP95",
                    {"--port", "/dev/x", "--max-p95", "-0.5"},
                    "--max-p95 wants a number from 0 to 10000000, not \"-0.5\""},
        RefusedCase{"BaudNotInTheList",
                    {"--port", "/dev/x", "--baud", "1200"},
                    "--baud wants 4800, 9600, 19200, 38400, 57600 or 115200, not \"1200\""},
        RefusedCase{"PortsOwnBaudNotInTheList",
                    {"--port", "/dev/x,baud=1200"},
                    "--port /dev/x,baud=1200: baud wants 4800, 9600, 19200, 38400, 57600 or "
                    "115200, not \"1200\""},
        RefusedCase{"ProtocolNotAFamily",
                    {"--port", "/dev/x", "--protocol", "nmea"},
                    "--protocol wants psrf, pmtk, ubx, pair or auto, not \"nmea\""},
        RefusedCase{"PortsOwnProtocolNotAFamily",
                    {"--port", "/dev/x,protocol=nmea"},
                    "--port /dev/x,protocol=nmea: protocol wants psrf, pmtk, ubx, pair or auto, "
                    "not \"nmea\""},
        RefusedCase{"ModeNotAMode",
                    {"--port", "/dev/x", "--mode", "tepid"},
                    "--mode wants hot, warm, cold or clear, not \"tepid\""}),
    LegendName<RefusedCase>);

} // namespace
