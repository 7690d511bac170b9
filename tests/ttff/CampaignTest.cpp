// fixora-ttff run against the simulated receiver, time-scaled: each start's TTFF agrees with
// the receiver's own record of when the command came and its first fix went out, and under
// faults (no fix ever, the receiver killed and restarted, the port gone, Ctrl-C) every start
// is in the CSV and the JSON once, and the exit status says what happened. A fix counts only
// after the receiver showed it restarted: receivers that ignore the command, keep their fix,
// drop it, fall silent or send damaged sentences, and talkers other than GP.
#include "FakeReceiver.h"
#include "ToolProcess.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTool = "tools/fixora-ttff";
// At 20 times real speed a cold start of 36 to 44 s takes about 2 s and epochs come every
// 50 ms; the agreement asked for is 50 ms times the scale.
constexpr int kScale = 20;

// The receiver on a link in folder, once the link is there.
std::unique_ptr<ToolProcess> StartReceiver(const std::string& link, std::vector<std::string> args) {
    return ToolProcess::Receiver(link, args);
}

std::vector<std::string> Lines(const std::string& text) {
    return ToolProcess::Lines(text);
}

// The CSV's rows, without the header.
std::vector<std::string> Rows(const std::string& csv) {
    std::vector<std::string> lines = Lines(ToolProcess::Read(csv));
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

// Until the first start has ended (with a generous guard): a fault is then made mid-campaign.
void WaitForFirstRow(const std::string& csv) {
    for (int i = 0; i < 3000 && Rows(csv).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A live simulated receiver with this seed, in dir.
std::unique_ptr<ToolProcess> SeededReceiver(const std::string& dir, const char* seed) {
    return StartReceiver(dir + "/gps", {"--seed", seed, "--time-scale", std::to_string(kScale)});
}

// Every value of a key in the JSON, in order, as text ("null" included).
std::vector<std::string> JsonValues(const std::string& json, const std::string& key) {
    std::vector<std::string> values;
    const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|[-0-9.]+|null)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

// The starts of a report are numbered 1, 2, ... once each, and the CSV has them all.
void ExpectEveryStartOnce(const std::string& json, const std::vector<std::string>& rows,
                          size_t expected) {
    std::vector<std::string> numbers = JsonValues(json, "n");
    ASSERT_FALSE(numbers.empty());
    numbers.pop_back(); // the summary's n
    ASSERT_EQ(numbers.size(), expected) << json;
    ASSERT_EQ(rows.size(), expected);
    for (size_t i = 0; i < expected; ++i) {
        EXPECT_EQ(numbers[i], std::to_string(i + 1));
        EXPECT_EQ(rows[i].substr(0, rows[i].find(',')), std::to_string(i + 1));
    }
    EXPECT_EQ(JsonValues(json, "n").back(), std::to_string(expected));
}

struct ModeCase {
    const char* mode;
    const char* seed;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode;
}

class AgainstTheReceiver : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AgainstTheReceiver, EachStartAgreesWithTheReceiversRecord) {
    const ModeCase& c = GetParam();
    const std::string dir = ToolProcess::TempFolder();
    const std::string log = dir + "/receiver-ttff.txt";
    auto receiver = StartReceiver(dir + "/gps", {"--seed", c.seed, "--time-scale",
                                                 std::to_string(kScale), "--ttff-log", log});
    // The minimum interval scaled too, or a 75 ms hot start would wait for a later epoch.
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", c.mode, "--count", "3",
                             "--min-ttff", "0.05", "--timeout", "20", "--csv", dir + "/s.csv",
                             "--json", dir + "/s.json"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    receiver->Signal(SIGTERM);
    receiver->Wait();

    const std::string json = ToolProcess::Read(dir + "/s.json");
    ExpectEveryStartOnce(json, Rows(dir + "/s.csv"), 3);
    const std::vector<std::string> ttff = JsonValues(json, "ttff_ms");
    const std::vector<std::string> record = Lines(ToolProcess::Read(log));
    ASSERT_EQ(record.size(), ttff.size()) << ToolProcess::Read(log);
    for (size_t i = 0; i < ttff.size(); ++i) {
        std::istringstream line(record[i]);
        std::string mode;
        long long config = 0, simMs = 0, wallMs = 0;
        ASSERT_TRUE(line >> mode >> config >> simMs >> wallMs) << record[i];
        EXPECT_EQ(mode, c.mode);
        ASSERT_NE(ttff[i], "null");
        EXPECT_NEAR(std::stoll(ttff[i]), wallMs, 50 * kScale) << "start " << i + 1;
    }
    EXPECT_EQ(JsonValues(json, "version_text"), std::vector<std::string>{"\"QYM-FIX-SIM-1.0\""});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(TtffCampaign, AgainstTheReceiver,
                         ::testing::Values(ModeCase{"hot", "21"}, ModeCase{"warm", "22"},
                                           ModeCase{"cold", "23"}, ModeCase{"clear", "24"}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.mode);
                         });

struct FamilyCase {
    const char* receiver; // the simulated receiver's family
    const char* asked;    // what the tool is told: the family, or auto
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.receiver << " asked as " << c.asked;
}

class EachFamily : public ::testing::TestWithParam<FamilyCase> {};

// The receiver obeys its own family's restarts only: a start that fixes in time was sent in
// that family's words, so the JSON's protocol and a fix per start prove the right commands.
TEST_P(EachFamily, StartsTheReceiverInItsOwnFamilysCommands) {
    const FamilyCase& c = GetParam();
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = StartReceiver(dir + "/gps", {"--protocol", c.receiver, "--seed", "31",
                                                 "--time-scale", std::to_string(kScale)});
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--protocol", c.asked, "--mode", "cold",
                             "--count", "2", "--min-ttff", "0.05", "--timeout", "20", "--json",
                             dir + "/s.json", "--quiet"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    receiver->Signal(SIGTERM);
    receiver->Wait();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::string family = std::string("\"") + c.receiver + "\"";
    for (const std::string& p : JsonValues(json, "protocol"))
        EXPECT_EQ(p, family) << json;
    EXPECT_EQ(JsonValues(json, "result"), (std::vector<std::string>{"\"fix\"", "\"fix\""})) << json;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(TtffCampaign, EachFamily,
                         ::testing::Values(FamilyCase{"pmtk", "pmtk"}, FamilyCase{"ubx", "ubx"},
                                           FamilyCase{"pair", "pair"}, FamilyCase{"pmtk", "auto"},
                                           FamilyCase{"ubx", "auto"}, FamilyCase{"pair", "auto"},
                                           FamilyCase{"psrf", "auto"}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             return std::string(info.param.receiver) + "_as_" + info.param.asked;
                         });

TEST(TtffCampaign, AReceiverThatNeverFixesTimesOutAndBreaksTheTimeoutLimit) {
    const std::string dir = ToolProcess::TempFolder();
    {
        std::ofstream capture(dir + "/nofix.nmea", std::ios::binary);
        capture << "$GPGGA,120001.000,,,,,0,00,,,M,0.0,M,,0000*59\r\n"
                   "$GPRMC,120001.000,V,,,,,,,010624,,,N*41\r\n";
    }
    auto receiver = StartReceiver(dir + "/gps", {"--replay", dir + "/nofix.nmea", "--loop",
                                                 "--time-scale", std::to_string(kScale)});
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "cold", "--count", "3",
                             "--timeout", "0.3", "--max-timeouts", "1", "--csv", dir + "/s.csv",
                             "--json", dir + "/s.json"});
    EXPECT_EQ(tool.Wait(), 3) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("--max-timeouts"), std::string::npos) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    ExpectEveryStartOnce(json, Rows(dir + "/s.csv"), 3);
    const std::vector<std::string> results = JsonValues(json, "result");
    EXPECT_EQ(results, std::vector<std::string>(3, "\"timeout\""));
    EXPECT_EQ(JsonValues(json, "ttff_ms"), std::vector<std::string>(3, "null"));
    EXPECT_EQ(JsonValues(json, "timeouts"), std::vector<std::string>{"3"});
    EXPECT_NE(tool.Stdout().find("3 starts, 0 fixes, 3 timeouts"), std::string::npos)
        << tool.Stdout();
    fs::remove_all(dir);
}

using Epoch = FakeReceiver::Epoch;

struct EvidenceCase {
    const char* legend;
    std::vector<Epoch> afterCommand; // what the fake receiver does after each command
    std::vector<std::string> args;   // beyond the port, mode, count and times
    int status;
    const char* result;  // of both starts
    const char* restart; // the evidence both starts record, "null" for none
    const char* note;    // in standard output, or empty
    // Every start's TTFF lies from this many ms on, or below it (a damaged fix taken).
    long long ttffFromMs = 0;
    bool ttffBelow = false;
};

void PrintTo(const EvidenceCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class RestartEvidence : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(RestartEvidence, DecidesWhetherTheFixCounts) {
    const EvidenceCase& c = GetParam();
    FakeReceiver receiver({c.afterCommand, std::chrono::milliseconds(250)});
    const std::string dir = ToolProcess::TempFolder();
    std::vector<std::string> args = {"run",     "--port", receiver.Port(), "--mode", "hot",
                                     "--count", "2",      "--timeout",     "1.5",    "--min-ttff",
                                     "0.1",     "--json", dir + "/s.json", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolProcess tool(kTool, args);
    EXPECT_EQ(tool.Wait(), c.status) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::string result = std::string("\"") + c.result + "\"";
    EXPECT_EQ(JsonValues(json, "result"), std::vector<std::string>(2, result)) << json;
    const std::string restart =
        std::string(c.restart) == "null" ? "null" : std::string("\"") + c.restart + "\"";
    EXPECT_EQ(JsonValues(json, "restart"), std::vector<std::string>(2, restart)) << json;
    for (const std::string& ttff : JsonValues(json, "ttff_ms")) {
        if (std::string(c.result) != "fix") {
            EXPECT_EQ(ttff, "null") << json;
        } else {
            ASSERT_NE(ttff, "null") << json;
            EXPECT_EQ(std::stoll(ttff) < c.ttffFromMs, c.ttffBelow) << json;
        }
    }
    EXPECT_NE(tool.Stdout().find(c.note), std::string::npos) << tool.Stdout();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    TtffCampaign, RestartEvidence,
    ::testing::Values(
        // Fixed GGAs and nothing else: a receiver that ignored the command looks just so.
        EvidenceCase{
            "FixOnlyIsUnconfirmed", {}, {}, 3, "unconfirmed", "null", "2 starts unconfirmed"},
        EvidenceCase{"FixOnlyWithinMaxUnconfirmed",
                     {},
                     {"--max-unconfirmed", "2"},
                     0,
                     "unconfirmed",
                     "null",
                     "0 failures, 2 unconfirmed"},
        EvidenceCase{"FixOnlyTakenOnTrust",
                     {},
                     {"--assume-restart"},
                     0,
                     "fix",
                     "assumed",
                     "restarts assumed, not confirmed (--assume-restart)"},
        EvidenceCase{"FixLostThenBack",
                     {Epoch::NoFix, Epoch::NoFix},
                     {},
                     0,
                     "fix",
                     "fix lost",
                     "2 fixes, 0 timeouts, 0 failures, 0 unconfirmed"},
        EvidenceCase{"SilentForThreeEpochsThenFixed",
                     {Epoch::Silent, Epoch::Silent, Epoch::Silent},
                     {},
                     0,
                     "fix",
                     "silent",
                     "2 fixes"},
        // Six epochs of damaged fixes after the fix is lost: the start's is the sound one
        // after them, 1.75 s or more after the command; read as sent, the first of them.
        EvidenceCase{"DamagedFixesAreNotTaken",
                     {Epoch::NoFix, Epoch::DamagedFix, Epoch::DamagedFix, Epoch::DamagedFix,
                      Epoch::DamagedFix, Epoch::DamagedFix, Epoch::DamagedFix},
                     {"--timeout", "5"},
                     0,
                     "fix",
                     "fix lost",
                     "2 sentences with a wrong checksum not read",
                     1500,
                     false},
        // A position of quality 3 (PPS) is no fix: the start's is the real one after them.
        EvidenceCase{"PpsQualityIsNoFix",
                     {Epoch::NoFix, Epoch::PpsFix, Epoch::PpsFix, Epoch::PpsFix, Epoch::PpsFix,
                      Epoch::PpsFix, Epoch::PpsFix},
                     {"--timeout", "5"},
                     0,
                     "fix",
                     "fix lost",
                     "2 fixes",
                     1500,
                     false},
        EvidenceCase{"DamagedFixesReadUnderIgnore",
                     {Epoch::NoFix, Epoch::DamagedFix, Epoch::DamagedFix, Epoch::DamagedFix,
                      Epoch::DamagedFix, Epoch::DamagedFix, Epoch::DamagedFix},
                     {"--timeout", "5", "--checksums", "IGNORE"},
                     0,
                     "fix",
                     "fix lost",
                     "checksums not verified (--checksums ignore)",
                     1500,
                     true}),
    [](const ::testing::TestParamInfo<EvidenceCase>& info) { return info.param.legend; });

// fixora-receiver obeys its own family's restarts only: told another family's, it keeps its
// fix, and every start is unconfirmed instead of a TTFF of a restart that never happened.
TEST(TtffCampaign, AReceiverOfAnotherFamilyGivesUnconfirmedStartsAndStatus3) {
    const std::string dir = ToolProcess::TempFolder();
    // Epochs of 200 ms: the receiver's ignoring is not mistaken for a silence.
    auto receiver = StartReceiver(dir + "/gps", {"--protocol", "pmtk", "--time-scale", "5"});
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--protocol", "psrf", "--mode", "cold",
                             "--count", "2", "--timeout", "1.5", "--min-ttff", "0.1", "--max-p95",
                             "60", "--json", dir + "/s.json", "--quiet"});
    EXPECT_EQ(tool.Wait(), 3) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("2 unconfirmed starts"), std::string::npos) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    EXPECT_EQ(JsonValues(json, "result"), std::vector<std::string>(2, "\"unconfirmed\""));
    EXPECT_EQ(JsonValues(json, "unconfirmed"), std::vector<std::string>{"2"});
    EXPECT_EQ(JsonValues(json, "p95_ms"), std::vector<std::string>{"null"});
    fs::remove_all(dir);
}

// A multi-system receiver sends GN sentences only: the default (auto) reads them, and says so;
// an explicit GP ignores its fixes and says how many.
TEST(TtffCampaign, AGnReceiverFixesUnderTheDefaultTalkersAndIsCountedUnderGp) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = StartReceiver(
        dir + "/gps", {"--talkers", "gn", "--seed", "81", "--time-scale", std::to_string(kScale)});
    const std::vector<std::string> args = {"run", "--port",     dir + "/gps", "--mode",
                                           "hot", "--count",    "2",          "--timeout",
                                           "3",   "--min-ttff", "0.05",       "--quiet"};
    {
        ToolProcess tool(kTool, args);
        EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
        EXPECT_NE(tool.Stdout().find("2 fixes"), std::string::npos) << tool.Stdout();
        EXPECT_NE(
            tool.Stderr().find("talkers auto: any, since GGA and RMC come from other talkers"),
            std::string::npos)
            << tool.Stderr();
    }
    std::vector<std::string> gp = args;
    gp.insert(gp.end(), {"--talkers", "gp", "--timeout", "1", "--json", dir + "/s.json"});
    ToolProcess tool(kTool, gp);
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    // The version sentence showed each restart; no GP fix came.
    EXPECT_EQ(JsonValues(json, "result"), std::vector<std::string>(2, "\"timeout\"")) << json;
    ASSERT_EQ(JsonValues(json, "other_talker_fixes_ignored").size(), 1u);
    EXPECT_GT(std::stoi(JsonValues(json, "other_talker_fixes_ignored")[0]), 0);
    EXPECT_NE(tool.Stdout().find("of other talkers ignored under --talkers GP"), std::string::npos)
        << tool.Stdout();
    EXPECT_NE(tool.Stderr().find("--talkers any (or auto)"), std::string::npos) << tool.Stderr();
    fs::remove_all(dir);
}

// Started together, as "fixora-receiver ... &" and the campaign on the next line are.
TEST(TtffCampaign, APortThatAppearsWithinTheWaitIsUsed) {
    const std::string dir = ToolProcess::TempFolder();
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "1",
                             "--min-ttff", "0.05", "--timeout", "5", "--quiet"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto receiver = StartReceiver(dir + "/gps", {"--time-scale", std::to_string(kScale)});
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    EXPECT_NE(tool.Stdout().find("1 fix"), std::string::npos) << tool.Stdout();
    ToolProcess never(kTool,
                      {"run", "--port", dir + "/none", "--mode", "hot", "--wait-port", "0.2"});
    EXPECT_EQ(never.Wait(), 1);
    EXPECT_NE(never.Stderr().find("cannot open " + dir + "/none: it is not there"),
              std::string::npos)
        << never.Stderr();
    fs::remove_all(dir);
}

// Nothing a family says unasked: auto falls back to psrf, and the summary says it guessed.
TEST(TtffCampaign, AGuessedProtocolIsNamedInTheSummaryAndTheJson) {
    FakeReceiver receiver({{Epoch::NoFix}, std::chrono::milliseconds(100)});
    const std::string dir = ToolProcess::TempFolder();
    ToolProcess tool(kTool,
                     {"run", "--port", receiver.Port(), "--protocol", "auto", "--mode", "hot",
                      "--count", "1", "--min-ttff", "0.05", "--json", dir + "/s.json", "--quiet"});
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("using psrf"), std::string::npos) << tool.Stderr();
    EXPECT_NE(tool.Stdout().find("protocol psrf guessed"), std::string::npos) << tool.Stdout();
    EXPECT_EQ(JsonValues(ToolProcess::Read(dir + "/s.json"), "protocol_source"),
              std::vector<std::string>{"\"guessed\""});
    fs::remove_all(dir);
}

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSignal : public ::testing::TestWithParam<SignalCase> {};

// Ctrl-C, and a dropped ssh session's SIGHUP alike.
TEST_P(StopSignal, WritesTheStartsDoneAndExitsWith128PlusTheSignal) {
    const SignalCase& c = GetParam();
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = SeededReceiver(dir, "31");
    ToolProcess tool(kTool,
                     {"run", "--port", dir + "/gps", "--mode", "cold", "--count", "50", "--csv",
                      dir + "/s.csv", "--json", dir + "/s.json", "--svg", dir + "/s.svg"});
    WaitForFirstRow(dir + "/s.csv");
    ASSERT_FALSE(Rows(dir + "/s.csv").empty()) << tool.Stderr();
    tool.Signal(c.signal);
    EXPECT_EQ(tool.Wait(), c.status) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::vector<std::string> rows = Rows(dir + "/s.csv");
    ExpectEveryStartOnce(json, rows, rows.size());
    EXPECT_LT(rows.size(), 50u);
    EXPECT_EQ(JsonValues(json, "ended"), std::vector<std::string>{"\"interrupted\""});
    EXPECT_NE(ToolProcess::Read(dir + "/s.svg").find("</svg>"), std::string::npos);
    EXPECT_NE(tool.Stdout().find("cold: "), std::string::npos);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(TtffCampaign, StopSignal,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TtffCampaign, AReceiverKilledAndRestartedFailsTheStartUnderWayAndTheCampaignGoesOn) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string link = dir + "/gps";
    const std::vector<std::string> args = {"--seed", "41", "--time-scale", std::to_string(kScale)};
    auto first = StartReceiver(link, args);
    ToolProcess tool(kTool, {"run", "--port", link, "--mode", "cold", "--count", "4", "--timeout",
                             "20", "--csv", dir + "/s.csv", "--json", dir + "/s.json"});
    WaitForFirstRow(dir + "/s.csv");
    first->Signal(SIGKILL); // no clean exit: the link stays behind, pointing nowhere
    first->Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto second = StartReceiver(link, args);
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    ExpectEveryStartOnce(json, Rows(dir + "/s.csv"), 4);
    // The start under way when the receiver died failed (the second, unless this machine was
    // slow to kill it); every other start fixed.
    const std::vector<std::string> results = JsonValues(json, "result");
    EXPECT_EQ(results[0], "\"fix\"");
    EXPECT_EQ(std::count(results.begin(), results.end(), "\"failed\""), 1) << json;
    EXPECT_EQ(std::count(results.begin(), results.end(), "\"fix\""), 3) << json;
    EXPECT_EQ(JsonValues(json, "ended"), std::vector<std::string>{"\"done\""});
    fs::remove_all(dir);
}

TEST(TtffCampaign, APortThatStaysGoneEndsTheCampaignWithStatus1) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = SeededReceiver(dir, "51");
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "cold", "--count", "10",
                             "--retries", "2", "--csv", dir + "/s.csv", "--json", dir + "/s.json"});
    WaitForFirstRow(dir + "/s.csv");
    receiver->Signal(SIGTERM); // a clean exit removes the link: the port is gone
    receiver->Wait();
    EXPECT_EQ(tool.Wait(), 1) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("could not open it again"), std::string::npos) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::vector<std::string> rows = Rows(dir + "/s.csv");
    ExpectEveryStartOnce(json, rows, rows.size());
    EXPECT_EQ(JsonValues(json, "result").back(), "\"failed\"");
    EXPECT_EQ(JsonValues(json, "ended"), std::vector<std::string>{"\"port lost\""});
    fs::remove_all(dir);
}

TEST(TtffCampaign, ABrokenP95LimitIsNamedWithStatus3) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = SeededReceiver(dir, "61");
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "2",
                             "--min-ttff", "0.05", "--max-p95", "0.001", "--quiet"});
    EXPECT_EQ(tool.Wait(), 3) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("is above --max-p95 0.001 s"), std::string::npos) << tool.Stderr();
    fs::remove_all(dir);
}

struct CommandLineCase {
    const char* legend;
    std::vector<std::string> args;
    int status;
    const char* message; // in standard error, or in standard output for status 0
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ExitStatusAndMessage) {
    const CommandLineCase& c = GetParam();
    setenv("FIXORA_PORT_COM13", "", 1); // unmapped, whatever this machine's settings say
    ToolProcess tool(kTool, c.args);
    EXPECT_EQ(tool.Wait(30), c.status) << tool.Stderr();
    const std::string text = c.status == 0 ? tool.Stdout() : tool.Stderr();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    TtffCampaign, CommandLine,
    ::testing::Values(
        CommandLineCase{"NoCommand", {}, 2, "say run, summarize or compare"},
        CommandLineCase{"UnknownCommand", {"measure"}, 2, "unknown command measure"},
        CommandLineCase{"NoPort", {"run", "--mode", "cold"}, 2, "--port is required"},
        CommandLineCase{"NoMode", {"run", "--port", "/dev/null"}, 2, "--mode is required"},
        CommandLineCase{"BadMode", {"run", "--port", "COM4:", "--mode", "tepid"}, 2, "tepid"},
        CommandLineCase{"BadBaud",
                        {"run", "--port", "COM4:", "--mode", "hot", "--baud", "1200"},
                        2,
                        "--baud wants"},
        CommandLineCase{"NoStarts",
                        {"run", "--port", "COM4:", "--mode", "hot", "--count", "0"},
                        2,
                        "--count wants"},
        CommandLineCase{"BadTimeout",
                        {"run", "--port", "COM4:", "--mode", "hot", "--timeout", "soon"},
                        2,
                        "--timeout wants"},
        CommandLineCase{"TimeoutNotANumber",
                        {"run", "--port", "COM4:", "--mode", "hot", "--timeout", "nan"},
                        2,
                        "fixora-ttff: --timeout wants"},
        CommandLineCase{"MinimumBeyondTheTicks",
                        {"run", "--port", "COM4:", "--mode", "hot", "--min-ttff", "4294967.296"},
                        2,
                        "fixora-ttff: --min-ttff wants"},
        CommandLineCase{"P95NotANumber",
                        {"summarize", "--max-p95", "nan", "QYM_GPS_NAV_INIT_CS_1.txt"},
                        2,
                        "fixora-ttff: --max-p95 wants"},
        CommandLineCase{"PortBeyondTheList",
                        {"run", "--port", "COM15:", "--mode", "cold"},
                        2,
                        "fixora-ttff: --port wants COM0: to COM14: or a device path"},
        CommandLineCase{
            "EmptyPort", {"run", "--port", "", "--mode", "cold"}, 2, "fixora-ttff: --port wants"},
        CommandLineCase{"BadProtocol",
                        {"run", "--port", "COM4:", "--mode", "hot", "--protocol", "nmea"},
                        2,
                        "--protocol wants"},
        CommandLineCase{"UnknownOption", {"run", "--colour"}, 2, "unknown option --colour"},
        CommandLineCase{
            "MissingDevice",
            {"run", "--port", "/nonexistent/ttyUSB9", "--mode", "cold", "--wait-port", "0"},
            1,
            "cannot open"},
        CommandLineCase{
            "NotATerminal", {"run", "--port", "/dev/null", "--mode", "cold"}, 1, "cannot open"},
        CommandLineCase{
            "NamesInAnyLetterCase",
            {"run", "--port", "/dev/null,protocol=Auto", "--mode", "COLD", "--protocol", "UBX"},
            1,
            "cannot open"},
        CommandLineCase{"UnmappedPort",
                        {"run", "--port", "COM13:", "--mode", "cold"},
                        1,
                        "COM13: is not mapped"},
        CommandLineCase{
            "UnwritableReport",
            {"run", "--port", "/dev/null", "--mode", "cold", "--json", "/nonexistent/s.json"},
            1,
            "cannot write /nonexistent/s.json"},
        CommandLineCase{"OneFileForTwoReports",
                        {"run", "--port", "/dev/null", "--mode", "cold", "--csv", "/nonexistent/r",
                         "--json", "/nonexistent/./r"},
                        2,
                        "--csv and --json name the same file"},
        CommandLineCase{"SummarizeNoFile", {"summarize"}, 2, "one or more"},
        CommandLineCase{"SummarizeIntoItsInput",
                        {"summarize", "--json", "/nonexistent/L.txt", "/nonexistent/L.txt"},
                        2,
                        "is an input; it would be overwritten"},
        CommandLineCase{"SummarizeADevice", {"summarize", "/dev/zero"}, 1, "not a regular file"},
        CommandLineCase{"SummarizeMissingFile",
                        {"summarize", "/nonexistent/QYM_GPS_NAV_INIT_CS_1.txt"},
                        1,
                        "cannot read"},
        CommandLineCase{"SummarizeDirectory", {"summarize", "/tmp"}, 1, "Is a directory"},
        CommandLineCase{"RunHelp", {"run", "--help"}, 0, "--max-timeouts N"},
        CommandLineCase{"SummarizeHelp", {"summarize", "-h"}, 0, "usage: fixora-ttff summarize"},
        CommandLineCase{"Help", {"--help"}, 0, "usage: fixora-ttff run"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.legend; });

// The settings and the port are read by code the window shares; what it says is still the
// tool's, and names each path once.
TEST(TtffCampaign, MessagesOfTheSharedCodeStartWithTheToolsName) {
    const std::string config = "/nonexistent/fixora.conf";
    const std::string device = "/nonexistent/ttyUSB9";
    setenv("FIXORA_CONFIG", config.c_str(), 1);
    ToolProcess tool(kTool, {"run", "--port", device, "--mode", "cold"});
    unsetenv("FIXORA_CONFIG");
    EXPECT_EQ(tool.Wait(30), 1);
    std::istringstream lines(tool.Stderr());
    int configLines = 0, deviceLines = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("fixora-ttff: ", 0), 0u) << line;
        for (const std::string& path : {config, device}) {
            const size_t at = line.find(path);
            EXPECT_EQ(line.find(path, at + 1), std::string::npos) << "named twice: " << line;
            (path == config ? configLines : deviceLines) += at != std::string::npos;
        }
    }
    EXPECT_EQ(configLines, 1) << tool.Stderr();
    EXPECT_GE(deviceLines, 1) << tool.Stderr();
}

TEST(TtffCampaign, AReportNamingAFifoNobodyReadsFailsAtOnceInsteadOfHanging) {
    const std::string dir = ToolProcess::TempFolder();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ToolProcess tool(kTool,
                     {"run", "--port", "/dev/null", "--mode", "cold", "--csv", dir + "/fifo"});
    EXPECT_EQ(tool.Wait(30), 1);
    EXPECT_NE(tool.Stderr().find("cannot write " + dir + "/fifo"), std::string::npos)
        << tool.Stderr();
    // As a log to summarize, the same FIFO is refused without waiting for a writer.
    ToolProcess summary(kTool, {"summarize", dir + "/fifo"});
    EXPECT_EQ(summary.Wait(30), 1) << summary.Stderr();
    EXPECT_NE(summary.Stderr().find("not a regular file"), std::string::npos) << summary.Stderr();
    fs::remove_all(dir);
}

// Old reports, and the temporary files beside them, after a run that measured nothing.
TEST(TtffReports, ARunThatFailsBeforeItsFirstStartLeavesTheReportsThatWereThere) {
    const std::string dir = ToolProcess::TempFolder();
    for (const char* name : {"/s.csv", "/s.json", "/s.svg"})
        std::ofstream(dir + name) << "old " << name << "\n";
    ToolProcess tool(kTool, {"run", "--port", dir + "/typo", "--mode", "cold", "--csv",
                             dir + "/s.csv", "--json", dir + "/s.json", "--svg", dir + "/s.svg"});
    EXPECT_EQ(tool.Wait(30), 1) << tool.Stderr();
    for (const char* name : {"/s.csv", "/s.json", "/s.svg"})
        EXPECT_EQ(ToolProcess::Read(dir + name), std::string("old ") + name + "\n");

    const std::string log = dir + "/QYM_GPS_NAV_INIT_CS_1.txt";
    std::ofstream(log) << "001 00:00:40\r\n";
    ToolProcess summary(
        kTool, {"summarize", "--json", dir + "/./" + fs::path(log).filename().string(), log});
    EXPECT_EQ(summary.Wait(30), 2) << summary.Stderr();
    EXPECT_EQ(ToolProcess::Read(log), "001 00:00:40\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 4); // nothing left beside them
    fs::remove_all(dir);
}

// A full disk as a size limit on the tool: the CSV keeps whole rows, the other reports that no
// longer fit are not put in place, and the status says so.
TEST(TtffReports, AFullDiskLeavesTheCsvInWholeRows) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = SeededReceiver(dir, "71");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 250; // the header and about two rows
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Standard error is a file under the same limit: only the failure is said there (no
    // progress, no talker choice to announce).
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "5",
                             "--min-ttff", "0.05", "--timeout", "20", "--csv", dir + "/s.csv",
                             "--json", dir + "/s.json", "--quiet", "--talkers", "GP"});
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(tool.Wait(), 1) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("cannot write " + dir + "/s.csv: File too large"),
              std::string::npos)
        << tool.Stderr();
    const std::string csv = ToolProcess::Read(dir + "/s.csv");
    ASSERT_FALSE(csv.empty());
    EXPECT_EQ(csv.back(), '\n') << csv;
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','),
                  std::count(lines[0].begin(), lines[0].end(), ','))
            << line;
    EXPECT_GE(lines.size(), 2u);
    EXPECT_LT(lines.size(), 6u);
    EXPECT_FALSE(fs::exists(dir + "/s.json")); // it never fitted
    fs::remove_all(dir);
}

// The campaign is over and its plot waits on a FIFO whose reader takes nothing: Ctrl-C ends
// the program there and then, saying why.
TEST(TtffReports, CtrlCEndsAWriteThatWaitsOnAReader) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string fifo = dir + "/plot.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096); // smaller than the plot
    ASSERT_GT(capacity, 0);
    auto receiver = SeededReceiver(dir, "81");
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "10",
                             "--min-ttff", "0.05", "--timeout", "20", "--svg", fifo});
    int queued = 0;
    for (int i = 0; i < 3000 && queued < capacity && tool.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::ioctl(reader, FIONREAD, &queued);
    }
    ASSERT_EQ(queued, capacity) << tool.Stderr();
    tool.Signal(SIGINT);
    EXPECT_EQ(tool.Wait(30), 130) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("cannot write " + fifo + ": given up on a signal"),
              std::string::npos)
        << tool.Stderr();
    ::close(reader);
    fs::remove_all(dir);
}

// Logs are a few hundred short lines: a file that cannot be one is refused before it is
// read into memory, and a bad line's control characters are shown, not obeyed.
TEST(TtffSummarize, LogsBeyondTheBoundsAreRefusedAndBadLinesAreEchoedEscaped) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string large = dir + "/QYM_GPS_NAV_INIT_CS_large.txt";
    std::ofstream(large) << "001 00:00:40\n";
    fs::resize_file(large, 64LL * 1024 * 1024 + 1); // sparse: no disk taken
    const std::string wide = dir + "/QYM_GPS_NAV_INIT_CS_wide.txt";
    std::ofstream(wide) << "001 00:00:40\n" << std::string(5000, '1') << "\n";
    const std::string noisy = dir + "/QYM_GPS_NAV_INIT_CS_noisy.txt";
    std::ofstream(noisy) << "001 00:00:40\n\x1b[2J\x1b]0;owned\x07\rX\n";
    struct Case {
        std::string log;
        int status;
        std::string message;
    } cases[] = {
        {large, 1, large + ": larger than 64 MiB"},
        {wide, 1, wide + ": line 2 is longer than 4096 bytes"},
        {noisy, 0, "skipped: \"\\x1b[2J\\x1b]0;owned\\x07\\rX\""},
    };
    for (const Case& c : cases) {
        ToolProcess tool(kTool, {"summarize", c.log});
        EXPECT_EQ(tool.Wait(30), c.status) << tool.Stderr();
        EXPECT_NE(tool.Stderr().find(c.message), std::string::npos) << tool.Stderr();
        EXPECT_EQ(tool.Stderr().find('\x1b'), std::string::npos) << tool.Stderr();
    }
    fs::remove_all(dir);
}

// The JSON is UTF-8 whatever the file names hold: é stays é, a byte that is no UTF-8 is U+FFFD.
TEST(TtffSummarize, FileNamesGoIntoTheJsonAsUtf8) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string named = dir + "/QYM_GPS_NAV_INIT_CS_jos\xc3\xa9.txt";
    const std::string latin1 = dir + "/QYM_GPS_NAV_INIT_CS_jos\xe9.txt";
    for (const std::string& log : {named, latin1})
        std::ofstream(log) << "001 00:00:40\n";
    ToolProcess tool(kTool, {"summarize", "--json", dir + "/s.json", named, latin1});
    ASSERT_EQ(tool.Wait(30), 0) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    EXPECT_NE(json.find("_CS_jos\xc3\xa9.txt\""), std::string::npos) << json;
    EXPECT_NE(json.find("_CS_jos\xef\xbf\xbd.txt\""), std::string::npos) << json;
    fs::remove_all(dir);
}

TEST(TtffSummarize, LogsOfTheSettingsPageGiveOneSummaryEachAndOneOverAll) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string cold1 = dir + "/QYM_GPS_NAV_INIT_CS_20261224_100000.txt";
    const std::string cold2 = dir + "/QYM_GPS_NAV_INIT_CS_20261224_110000.txt";
    std::ofstream(cold1, std::ios::binary) << "001 00:00:40\r\n002 00:00:42\r\n003 00:00:41\r\n";
    std::ofstream(cold2, std::ios::binary) << "001 00:00:39\r\n002 00:0x:44\r\n003 00:00:43\r\n";
    ToolProcess tool(
        kTool, {"summarize", "--json", dir + "/s.json", "--svg", dir + "/s.svg", cold1, cold2});
    ASSERT_EQ(tool.Wait(30), 0) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find(cold2 + ":2: "), std::string::npos) << tool.Stderr();
    const std::string out = tool.Stdout();
    EXPECT_NE(out.find(cold1 + " (cold): 3 starts, 3 fixes"), std::string::npos) << out;
    EXPECT_NE(out.find(cold2 + " (cold): 2 starts, 2 fixes"), std::string::npos) << out;
    EXPECT_NE(out.find("all 2 files: 5 starts, 5 fixes"), std::string::npos) << out;
    // 39, 40, 41, 42, 43 s: median 41, p95 at rank 3.8.
    EXPECT_NE(out.find("median 41 s, mean 41 s, p90 42.6 s, p95 42.8 s, max 43 s"),
              std::string::npos)
        << out;
    const std::string json = ToolProcess::Read(dir + "/s.json");
    EXPECT_EQ(JsonValues(json, "mode").front(), "\"cold\"");
    EXPECT_EQ(JsonValues(json, "p95_ms").front(), "42800");
    EXPECT_EQ(JsonValues(json, "file").size(), 2u);
    EXPECT_NE(ToolProcess::Read(dir + "/s.svg").find("Fixora start-test logs"), std::string::npos);
    fs::remove_all(dir);
}

TEST(TtffManualPage, ListsEveryOptionOfTheHelp) {
    const std::string page = ToolProcess::Read(FIXORA_SOURCE_DIR "/packaging/man/fixora-ttff.1.md");
    ASSERT_FALSE(page.empty());
    // The source writes \-\-port so that pandoc keeps both dashes.
    const std::string text = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    for (const char* command : {"run", "summarize"}) {
        ToolProcess tool(kTool, {command, "--help"});
        ASSERT_EQ(tool.Wait(30), 0);
        const std::string help = tool.Stdout();
        const std::regex option("--[a-z0-9-]+");
        for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
             it != std::sregex_iterator(); ++it)
            EXPECT_NE(text.find((*it).str()), std::string::npos) << (*it).str();
    }
}

TEST(TtffCommandLine, HelpOrVersionThatCannotBeWrittenIsAFailure) {
    const std::string tool = std::string(FIXORA_BINARY_DIR) + "/" + kTool;
    for (const char* args : {"--help", "--version", "run --help", "summarize --help"}) {
        const int status = std::system((tool + " " + args + " >/dev/full 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
    }
}

} // namespace
