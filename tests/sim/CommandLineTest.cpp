// The program's contract with whoever starts it: options, exit status, the link, and
// surviving listeners that come and go.

#include "NmeaLine.h"
#include "ReceiverOptions.h"
#include "ReceiverProcess.h"
#include "TempDir.h"
#include "support/CaseName.h"
#include "support/ImpossibleNumbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Tests the receiver program mostly from outside, by starting it as a child process and looking at
// its exit status, its output, its link and its terminal. Status 2 stands for a bad command line,
// 1 for a failure at run time and 0 for a normal end, including a stop by signal. Where only the
// parsing matters, ReceiverOptions::Parse is called directly in the test process, which allows
// many option and value pairs without starting a child for each.
struct BadOptionCase {
    const char* legend;
    std::vector<std::string> args;
};

void PrintTo(const BadOptionCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class BadOption : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(BadOption, IsReportedOnStandardErrorWithStatusTwo) {
    ReceiverProcess receiver(GetParam().args);
    // The options have to be refused before a terminal is announced, so a script waiting for the
    // path never gets one from a run that is about to fail.
    EXPECT_FALSE(receiver.Started()) << "no terminal for a bad command line";
    EXPECT_EQ(receiver.WaitForExit(), 2);
    EXPECT_NE(receiver.ErrorOutput().find("fixora-receiver: "), std::string::npos)
        << receiver.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadOption,
    ::testing::Values(BadOptionCase{"unknown option", {"--bogus"}},
                      BadOptionCase{"stray argument", {"COM4:"}},
                      BadOptionCase{"missing value", {"--seed"}},
                      BadOptionCase{"rate zero", {"--rate", "0"}},
                      BadOptionCase{"rate not a number", {"--rate", "fast"}},
                      BadOptionCase{"rate nan", {"--rate", "nan"}},
                      BadOptionCase{"speed infinite", {"--speed", "inf"}},
                      BadOptionCase{"rate with trailing junk", {"--rate", "1x"}},
                      BadOptionCase{"negative seed", {"--seed", "-1"}},
                      BadOptionCase{"latitude past the pole", {"--lat", "91"}},
                      BadOptionCase{"unknown boot mode", {"--boot", "lukewarm"}},
                      BadOptionCase{"bad start time", {"--utc", "2024-13-01T00:00:00"}},
                      BadOptionCase{"too few satellites", {"--satellites", "4"}},
                      BadOptionCase{"flood lines without a flood", {"--flood-lines", "5"}},
                      BadOptionCase{"raw without a replay", {"--replay-raw"}},
                      BadOptionCase{"loop without a replay", {"--loop"}},
                      BadOptionCase{"replay and flood", {"--replay", "x", "--flood", "9600"}},
                      BadOptionCase{"flood speed a word other than max", {"--flood", "fast"}},
                      BadOptionCase{"flag given a value", {"--verbose=yes"}},
                      BadOptionCase{"duration zero", {"--duration", "0"}},
                      BadOptionCase{"unknown talkers", {"--talkers", "gl"}},
                      BadOptionCase{"talkers of a replay", {"--replay", "x", "--talkers", "gn"}},
                      BadOptionCase{"bad value after equals", {"--rate=0"}},
                      BadOptionCase{"argument after the options' end", {"--", "--seed"}}),
    LegendName<BadOptionCase>);

// The parse itself, in this process, for every numeric option.
std::string ParseError(std::vector<std::string> args) {
    // Parse takes argv as main does, with the program's name first. The cast only satisfies the
    // char* type.
    std::vector<char*> argv{const_cast<char*>("fixora-receiver")};
    for (std::string& arg : args) {
        // These pointers lead into args, which is a by-value parameter and so outlives the Parse
        // call.
        argv.push_back(arg.data());
    }
    ReceiverOptions options;
    std::string error;
    // An empty result means the arguments were accepted.
    return options.Parse(static_cast<int>(argv.size()), argv.data(), error) ? "" : error;
}

class ImpossibleValue : public ::testing::TestWithParam<ImpossibleNumber> {};

TEST_P(ImpossibleValue, IsRefusedByEveryNumericOption) {
    for (const char* option : {"duration", "rate", "time-scale", "seed", "lat", "lon", "alt",
                               "speed", "course", "satellites", "baud", "flood", "flood-lines"}) {
        const std::string error =
            ParseError({"--" + std::string(option), std::string(GetParam().text)});
        // The message must begin with the option's own name, so a refusal that blames another
        // option fails here.
        EXPECT_EQ(error.rfind("--" + std::string(option) + " wants ", 0), 0u)
            << option << ": " << error;
        // The value is quoted back exactly as typed, not as a number that was parsed and printed
        // again.
        EXPECT_NE(error.find(", not \"" + std::string(GetParam().text) + "\""), std::string::npos)
            << error;
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ImpossibleValue, ::testing::ValuesIn(kImpossibleNumbers),
                         LegendName<ImpossibleNumber>);

TEST(CommandLine, RefusalsNameTheRangeInTheOneForm) {
    EXPECT_EQ(ParseError({"--rate", "0"}), "--rate wants a number from 0.01 to 50, not \"0\"");
    // The upper end is exclusive here, since a course of 360 is the same direction as 0; the other
    // ranges include both ends.
    EXPECT_EQ(ParseError({"--course", "360"}),
              "--course wants a number from 0 to below 360, not \"360\"");
    EXPECT_EQ(ParseError({"--satellites", "-1"}),
              "--satellites wants a whole number from 24 to 32, not \"-1\"");
    // A leading minus must be taken as part of the value, not as the start of another option, or
    // the message would be a different one.
    EXPECT_EQ(ParseError({"--flood", "-9600"}),
              "--flood wants a whole number from 50 to 10000000, or max, not \"-9600\"");
    EXPECT_EQ(ParseError({"--talkers", "GN", "--flood", "max"}), "") << "any letter case";
}

// --boot names a restart as the settings do, in any letter case, or by the reset
// configuration of its $PSRF101; the restart model and the TTFF log go by the mode it gives.
TEST(CommandLine, BootTakesAModeByNameOrByItsResetConfiguration) {
    // Digits are matched as text, not by value: 4 is accepted but 04 is not. The numbers that name
    // a mode are 1, 2, 4 and 8, so 0 and 3 are refused.
    const struct {
        const char* text;
        std::optional<RestartMode> mode; // none: refused
    } kCases[] = {
        {"hot", RestartMode::Hot},
        {"1", RestartMode::Hot},
        {"Warm", RestartMode::Warm},
        {"2", RestartMode::Warm},
        {"COLD", RestartMode::Cold},
        {"4", RestartMode::Cold},
        {"clear", RestartMode::ClearMemory},
        {"8", RestartMode::ClearMemory},
        {"3", std::nullopt},
        {"04", std::nullopt},
        {"0", std::nullopt},
        {"clear memory", std::nullopt},
    };
    for (const auto& c : kCases) {
        // Parse wants writable char pointers, so the literal is copied into a string that lives as
        // long as argv is used.
        std::string text = c.text;
        char* argv[] = {const_cast<char*>("fixora-receiver"), const_cast<char*>("--boot"),
                        text.data()};
        ReceiverOptions options;
        std::string error;
        EXPECT_EQ(options.Parse(3, argv, error), c.mode.has_value()) << c.text << ": " << error;
        // This also holds for refused texts: bootMode must then still be empty, not set to some
        // default.
        EXPECT_EQ(options.bootMode, c.mode) << c.text;
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndExitsWithStatusZero) {
    ReceiverProcess receiver({"--help"});
    // Help goes to standard output: its first line is what the helper takes as the path.
    EXPECT_EQ(receiver.PtyPath().rfind("Usage: fixora-receiver", 0), 0u) << receiver.PtyPath();
    // The first line has already been consumed as the path, so this holds the rest of the help.
    const std::string help = receiver.RemainingOutput();
    EXPECT_EQ(receiver.WaitForExit(), 0);
    for (const char* option :
         {"--link",   "--duration",   "--write-log",   "--verbose",  "--rate",       "--time-scale",
          "--seed",   "--utc",        "--lat",         "--lon",      "--alt",        "--speed",
          "--course", "--satellites", "--boot",        "--replay ",  "--replay-raw", "--baud",
          "--loop",   "--flood ",     "--flood-lines", "--ttff-log", "--talkers",    "--help"}) {
        // In the list, "--replay " and "--flood " end in a space so that --replay-raw and
        // --flood-lines can't satisfy the search for them.
        EXPECT_NE(help.find(option), std::string::npos) << option << " is not documented";
    }
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenIsARuntimeError) {
    for (const char* option : {"--help", "--version"}) {
        // Two ways for output to fail: /dev/full accepts the open but fails writes with no space
        // left, and >&- starts the program with standard output closed.
        for (const char* output : {">/dev/full", ">&-"}) {
            const std::string command =
                std::string("'" FIXORA_BINARY_DIR "/sim/fixora-receiver' ") + option + " " +
                output + " 2>/dev/null";
            // Run through the shell because the redirections are shell syntax. The result is a
            // wait status, from which the exit code has to be extracted.
            const int raw = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(raw)) << command;
            EXPECT_EQ(WEXITSTATUS(raw), 1) << command;
        }
    }
}

// The options are well formed, so this is status 1 and not 2: the fault shows only when the file
// is opened.
TEST(CommandLine, MissingReplayFileIsARuntimeError) {
    ReceiverProcess receiver({"--replay", "/nonexistent/capture.txt"});
    EXPECT_EQ(receiver.WaitForExit(), 1);
    EXPECT_NE(receiver.ErrorOutput().find("/nonexistent/capture.txt"), std::string::npos);
}

TEST(CommandLine, LinkPointsToTheTerminalReplacesAStaleOneAndGoesAtTheEnd) {
    TempDir dir;
    const std::string link = dir.File("ttyGPS");
    // A dangling link like one left by a run that died. Only the first round meets it; the second
    // finds nothing there, because the first removed its link on exit.
    ASSERT_EQ(::symlink("/dev/pts/nonexistent", link.c_str()), 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        ReceiverProcess receiver({"--link", link, "--seed", "81"});
        ASSERT_TRUE(receiver.Started());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), receiver.PtyPath());
        EXPECT_EQ(receiver.Stop(signal), 0);
        // symlink_status looks at the link itself. A plain exists on the path would follow it and
        // report false for a link that was left behind but whose terminal is gone.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}

TEST(CommandLine, LinkNeverReplacesAFile) {
    TempDir dir;
    const std::string file = dir.File("precious.txt");
    TempDir::Write(file, "keep me");
    ReceiverProcess receiver({"--link", file});
    EXPECT_EQ(receiver.WaitForExit(), 1);
    // A refusal alone isn't enough: the content shows that the file was neither removed nor
    // truncated on the way.
    EXPECT_EQ(TempDir::Read(file), "keep me");
}

TEST(CommandLine, DurationEndsTheRunWithStatusZero) {
    TempDir dir;
    const std::string link = dir.File("ttyGPS");
    // The run ends on its own after 0.3 seconds, so the link's removal is checked here without a
    // signal.
    ReceiverProcess receiver({"--duration", "0.3", "--link", link});
    ASSERT_TRUE(receiver.Started());
    EXPECT_EQ(receiver.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(CommandLine, ListenerMayCloseAndReopenTheTerminal) {
    ReceiverProcess receiver({"--seed", "82", "--time-scale", "20"});
    ASSERT_TRUE(receiver.Connect());
    // Having read a line, the test knows output is flowing before the first disconnect.
    ASSERT_TRUE(receiver.ReadLine().has_value());
    for (int round = 0; round < 3; ++round) {
        receiver.Disconnect();
        // Long enough for several epochs to be written to nobody.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(receiver.Running()) << "died when the listener left";
        ASSERT_TRUE(receiver.Connect());
        // The receiver greets each new listener; an old line may be ahead of it.
        const auto lines = receiver.ReadUntil([](const std::string& l) {
            return NmeaLine::Parse(l).Id().find("FTXTQYM") != std::string::npos;
        });
        EXPECT_FALSE(lines.empty()) << "round " << round;
        // At a time scale of 20, the 150 ms pause covers 3 simulated seconds of output. The count
        // includes all lines up to the greeting, so a backlog kept for the absent listener would
        // exceed the limit.
        EXPECT_LE(lines.size(), 12u) << "output for nobody piled up";
        const auto next = receiver.ReadLine();
        ASSERT_TRUE(next.has_value());
        // A line cut off or merged with old output around the reconnect would fail its checksum.
        EXPECT_TRUE(NmeaLine::Parse(*next).checksumOk) << *next;
    }
    EXPECT_EQ(receiver.Stop(), 0);
}

TEST(CommandLine, ListenerThatNeverReadsDoesNotBlockTheReceiver) {
    // The terminal is opened and then never read, so its buffer fills and a blocking write would
    // hang the receiver.
    ReceiverProcess receiver({"--seed", "83", "--time-scale", "200"});
    ASSERT_TRUE(receiver.Connect());
    // 200 epochs a second fill the terminal within a fraction of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(receiver.Stop(), 0) << "a full terminal must not keep the receiver from stopping";
}

} // namespace
