// fixora-ttff run over several simulated receivers of different families at once,
// time-scaled: every receiver's TTFFs agree with its own record, the commands' spread is
// recorded, one receiver killed mid-campaign fails its own start and comes back while the
// others go on; summarize reads such a report back, and compare picks one receiver of it by
// its port.
#include "ToolProcess.h"

#include "platform/DeviceOpeners.h"
#include "support/ChildProcess.h"
#include "tools/cli/JsonValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The tool and the simulated receivers run as child processes, and the tests judge them by exit
// status, captured output and the files they write. A receiver is reached through a link in a
// fresh temporary folder, and the path of that link is the key that ties together a --port
// argument, a JSON entry, the CSV rows and the receiver's own log. Receivers are started before
// the tool, and the reports are parsed only after the tool has exited. Where a test has to act in
// the middle of a campaign, it polls the growing CSV to learn how far the tool has got.
constexpr const char* kTool = "tools/fixora-ttff";
// As in the one-receiver campaigns: 20 times real speed, agreement within 50 ms times that.
constexpr int kScale = 20;

struct Family {
    const char* protocol;
    const char* seed;
};
// The order matters: tests pick families by index (0 psrf, 1 pmtk, 2 ubx), and the first test
// expects ubx as the third file that summarize reports.
constexpr Family kFamilies[] = {{"psrf", "71"}, {"pmtk", "72"}, {"ubx", "73"}, {"pair", "74"}};

std::unique_ptr<ToolProcess> StartReceiver(const std::string& link, const Family& family,
                                           const std::string& log) {
    // An empty log leaves --ttff-log out, for tests that never compare with the receiver's record.
    // With a path, the receiver writes one line per start there, which the first test reads back.
    std::vector<std::string> args = {"--seed",        family.seed,    "--protocol",
                                     family.protocol, "--time-scale", std::to_string(kScale)};
    if (!log.empty())
        args.insert(args.end(), {"--ttff-log", log});
    return ToolProcess::Receiver(link, args);
}

std::vector<std::string> Lines(const std::string& text) {
    return ToolProcess::Lines(text);
}

JsonValue Document(const std::string& path) {
    // A failed parse is recorded with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The caller therefore goes on with whatever the document holds, and its own
    // size checks have to stop it.
    JsonValue doc;
    EXPECT_TRUE(JsonValue::Parse(ToolProcess::Read(path), doc)) << ToolProcess::Read(path);
    return doc;
}

// The receivers' entries by port.
std::map<std::string, const JsonValue*> ByPort(const JsonValue& doc) {
    // The map holds pointers into doc, so doc must stay alive and unchanged while the map is used;
    // a temporary passed here would leave them dangling. Two entries with the same port collapse
    // into one, so the callers' size checks also catch a repeated port.
    std::map<std::string, const JsonValue*> entries;
    for (const JsonValue& entry : doc["receivers"].items)
        entries[entry["port"].string] = &entry;
    return entries;
}

// The CSV's rows of one port.
size_t RowsOf(const std::string& csv, const std::string& port) {
    // The comma after the port makes the match exact: "/tmp/a/ubx," does not count rows of
    // "/tmp/a/ubx2". The header begins with "port," and so is not counted for a path. The file is
    // read afresh on every call, which lets the waiting loops below use this while the tool is
    // still writing.
    const std::vector<std::string> lines = Lines(ToolProcess::Read(csv));
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.rfind(port + ",", 0) == 0;
    }));
}

TEST(TtffSeveralReceivers, FourFamiliesRestartedTogetherEachAgreeWithTheirOwnRecord) {
    const std::string dir = ToolProcess::TempFolder();
    std::vector<std::unique_ptr<ToolProcess>> receivers;
    std::vector<std::string> args = {
        "run",          "--mode", "cold",          "--count", "3",
        "--min-ttff",   "0.05",   "--timeout",     "20",      "--csv",
        dir + "/s.csv", "--json", dir + "/s.json", "--svg",   dir + "/s.svg"};
    for (const Family& family : kFamilies) {
        const std::string link = dir + "/" + family.protocol;
        receivers.push_back(StartReceiver(link, family, link + ".log"));
        args.insert(args.end(), {"--port", link + ",protocol=" + family.protocol});
    }
    ToolProcess tool(kTool, args);
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    // The receivers are ended and waited for before their logs are read, so no line can still be
    // on its way into a file.
    for (auto& receiver : receivers) {
        receiver->Signal(SIGTERM);
        receiver->Wait();
    }

    const JsonValue doc = Document(dir + "/s.json");
    const auto entries = ByPort(doc);
    // This must stop the test on failure, because the lookups by port further down need all four
    // entries.
    ASSERT_EQ(entries.size(), 4u) << ToolProcess::Read(dir + "/s.json");
    EXPECT_EQ(Lines(ToolProcess::Read(dir + "/s.csv")).front().rfind("port,n,mode,", 0), 0u);
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.protocol);
        const std::string port = dir + "/" + family.protocol;
        ASSERT_TRUE(entries.count(port));
        const JsonValue& entry = *entries.at(port);
        EXPECT_EQ(entry["protocol"].string, family.protocol);
        EXPECT_EQ(entry["summary"]["fixes"].number, 3);
        EXPECT_EQ(RowsOf(dir + "/s.csv", port), 3u);
        const std::vector<std::string> record = Lines(ToolProcess::Read(port + ".log"));
        // Line i of the receiver's log is paired with start i of the report, so the counts must be
        // equal before either is indexed.
        ASSERT_EQ(record.size(), entry["starts"].items.size());
        for (size_t i = 0; i < record.size(); ++i) {
            std::istringstream line(record[i]);
            std::string mode;
            long long config = 0, simMs = 0, wallMs = 0;
            // The wall-clock time is the fourth field; config and simMs are read only to get to
            // it.
            ASSERT_TRUE(line >> mode >> config >> simMs >> wallMs) << record[i];
            const JsonValue& start = entry["starts"].items[i];
            ASSERT_EQ(start["ttff_ms"].type, JsonValue::Type::Number);
            // The tolerance is 50 * 20 = 1000 ms, so a recorded 2000 ms accepts a report from 1000
            // to 3000 ms.
            EXPECT_NEAR(start["ttff_ms"].number, static_cast<double>(wallMs), 50 * kScale)
                << "start " << i + 1;
        }
    }
    ASSERT_EQ(doc["comparison"].items.size(), 4u);
    for (const JsonValue& row : doc["comparison"].items)
        EXPECT_EQ(row["fixes"].number, 3) << row["port"].string;

    // Every start's spread is recorded for all four; a loaded machine may stretch it, so it is
    // only held to be plausible here (the figure is printed for the record).
    const JsonValue& spread = doc["send_spread"];
    // There is one spread for each round of starts, not for each receiver: --count 3 gives three
    // entries, each covering four receivers.
    ASSERT_EQ(spread["starts"].items.size(), 3u);
    for (const JsonValue& start : spread["starts"].items) {
        EXPECT_EQ(start["receivers"].number, 4);
        EXPECT_GE(start["spread_us"].number, 0);
        // The bound is one second, expressed in microseconds.
        EXPECT_LT(start["spread_us"].number, 1e6);
    }
    std::cout << "commands' spread: max " << spread["max_us"].number << " us, median "
              << spread["median_us"].number << " us\n";
    EXPECT_NE(tool.Stdout().find("commands sent within"), std::string::npos) << tool.Stdout();
    EXPECT_NE(ToolProcess::Read(dir + "/s.svg").find(dir + "/pair (pair"), std::string::npos);

    // compare takes one receiver of such a report by its port, and asks for one otherwise.
    const std::string ubx = dir + "/ubx";
    // The same receiver of the same report stands on both sides, so the samples are identical and
    // no difference may be claimed.
    ToolProcess compare(kTool, {"compare", "--port", ubx, dir + "/s.json", dir + "/s.json"});
    EXPECT_EQ(compare.Wait(), 0) << compare.Stderr();
    EXPECT_NE(compare.Stdout().find("not distinguishable"), std::string::npos) << compare.Stdout();
    // summarize reads each receiver back as one file of starts.
    ToolProcess summarize(kTool, {"summarize", dir + "/s.json", "--json", dir + "/again.json"});
    EXPECT_EQ(summarize.Wait(), 0) << summarize.Stderr();
    const JsonValue again = Document(dir + "/again.json");
    ASSERT_EQ(again["files"].items.size(), 4u);
    // The ports were given in the order of kFamilies and the report keeps it, so index 2 is ubx.
    EXPECT_EQ(again["files"].items[2]["port"].string, ubx);
    EXPECT_EQ(again["files"].items[2]["summary"]["median_ms"].number,
              entries.at(ubx)->operator[]("summary")["median_ms"].number);
    // Four receivers with three fixes each make 12 in the pooled summary.
    EXPECT_EQ(again["summary"]["fixes"].number, 12);
    ToolProcess unnamed(kTool, {"compare", dir + "/s.json", dir + "/s.json"});
    // With four receivers to choose from, leaving out --port ends with status 1, not the 2 that a
    // bad command line gives in the usage test below.
    EXPECT_EQ(unnamed.Wait(), 1);
    EXPECT_NE(unnamed.Stderr().find("name one with --port"), std::string::npos) << unnamed.Stderr();
    fs::remove_all(dir);
}

TEST(TtffSeveralReceivers, OneKilledFailsItsOwnStartAndIsReopenedWhileTheOthersGoOn) {
    const std::string dir = ToolProcess::TempFolder();
    std::vector<std::unique_ptr<ToolProcess>> receivers;
    std::vector<std::string> args = {"run",          "--mode", "cold",  "--count",      "4",
                                     "--timeout",    "20",     "--csv", dir + "/s.csv", "--json",
                                     dir + "/s.json"};
    // The receivers are stored in this order, so receivers[1] is pmtk, the one that is killed.
    for (const Family& family : {kFamilies[0], kFamilies[1], kFamilies[2]}) {
        const std::string link = dir + "/" + family.protocol;
        receivers.push_back(StartReceiver(link, family, ""));
        args.insert(args.end(), {"--port", link + ",protocol=" + family.protocol});
    }
    ToolProcess tool(kTool, args);
    const std::string victim = dir + "/pmtk";
    // Waiting for the victim's first row puts the kill after a completed start. The loop gives up
    // after 3000 sleeps of 10 ms, about 30 s, without failing by itself; the checks on the report
    // then have to show it.
    for (int i = 0; i < 3000 && RowsOf(dir + "/s.csv", victim) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    receivers[1]->Signal(SIGKILL); // no clean exit: the link stays behind, pointing nowhere
    receivers[1]->Wait();
    // The port stays away for half a second, so the tool has to cope with a real gap and not just
    // a quick swap.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The new receiver is started on the same link path before the old object is destroyed by the
    // assignment; the killed process has already been waited for by then.
    receivers[1] = StartReceiver(victim, kFamilies[1], "");
    // A port that was lost and came back does not spoil the exit status, unlike one that never
    // opens.
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find(victim + ": " + victim + " hung up"), std::string::npos)
        << tool.Stderr();

    const JsonValue doc = Document(dir + "/s.json");
    EXPECT_EQ(doc["ended"].string, "done");
    for (const auto& [port, entry] : ByPort(doc)) {
        SCOPED_TRACE(port);
        const JsonValue& summary = (*entry)["summary"];
        // A failed start still counts as one of the four and is not repeated: the victim has 3
        // fixes + 1 failure, the others 4 + 0.
        EXPECT_EQ(summary["n"].number, 4);
        EXPECT_EQ(RowsOf(dir + "/s.csv", port), 4u);
        // The start under way when it died failed (the second, unless this machine was slow
        // to kill it); the others never noticed.
        EXPECT_EQ(summary["failures"].number, port == victim ? 1 : 0);
        EXPECT_EQ(summary["fixes"].number, port == victim ? 3 : 4);
    }
    fs::remove_all(dir);
}

TEST(TtffSeveralReceivers, AReaderWithoutALockOnOnePortIsNamedForThatPortAlone) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string quiet = dir + "/psrf", shared = dir + "/ubx";
    auto first = StartReceiver(quiet, kFamilies[0], "");
    auto second = StartReceiver(shared, kFamilies[2], "");
    // The settle time leaves the reader time to be there before the second start.
    ToolProcess tool(kTool, {"run", "--port", quiet, "--port", shared + ",protocol=ubx", "--mode",
                             "hot", "--count", "2", "--min-ttff", "0.05", "--settle", "1",
                             "--timeout", "3", "--csv", dir + "/s.csv", "--json", dir + "/s.json"});
    // The first row of the shared port shows that its first start is over, so cat arrives between
    // the starts or during the second.
    for (int i = 0; i < 3000 && RowsOf(dir + "/s.csv", shared) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const pid_t cat = ChildProcess::Spawn({"cat", shared}, ChildProcess::Stream::Inherited(),
                                          ChildProcess::Stream::Null());
    // Spawning cat does not mean it has opened the device yet. This polls for up to about 5 s
    // until its PID is listed among the openers, and goes on either way.
    for (int i = 0; i < 500; ++i) {
        const auto openers = DeviceOpeners::Of(shared);
        if (std::any_of(openers.begin(), openers.end(),
                        [&](const auto& p) { return p.pid == cat; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The tool must finish before cat is stopped, or the second reader could be gone before it is
    // noticed. The status is kept and checked afterwards, so cat is stopped whatever the result.
    const int status = tool.Wait();
    ChildProcess::Stop(cat, SIGKILL);
    EXPECT_EQ(status, 3) << tool.Stderr();
    const std::string named = "PID " + std::to_string(cat) + " (cat) also had " + shared;
    EXPECT_NE(tool.Stderr().find("warning: " + named), std::string::npos) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("another program had " + shared + " open"), std::string::npos);
    const JsonValue doc = Document(dir + "/s.json");
    const auto entries = ByPort(doc);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE((*entries.at(quiet))["warnings"].items.empty());
    ASSERT_EQ((*entries.at(shared))["warnings"].items.size(), 1u);
    // The receiver's own list carries the warning without its port in front, while the document's
    // list below puts "port: " before the same text. Both checks compare only the beginning,
    // leaving the rest of the wording free.
    EXPECT_EQ((*entries.at(shared))["warnings"].items[0].string.rfind(named, 0), 0u);
    ASSERT_EQ(doc["warnings"].items.size(), 1u);
    EXPECT_EQ(doc["warnings"].items[0].string.rfind(shared + ": " + named, 0), 0u);
    fs::remove_all(dir);
}

TEST(TtffSeveralReceivers, APortThatIsNeverThereLeavesTheCampaignAndTheOthersGoOn) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string there = dir + "/ubx", missing = dir + "/missing";
    auto receiver = StartReceiver(there, kFamilies[2], "");
    ToolProcess tool(kTool, {"run", "--port", there + ",protocol=ubx", "--port", missing,
                             "--wait-port", "0.2", "--mode", "hot", "--count", "2", "--min-ttff",
                             "0.05", "--json", dir + "/s.json", "--quiet"});
    // One port that cannot be opened makes the whole run end with 1, even though the other
    // receiver completes both starts.
    EXPECT_EQ(tool.Wait(), 1) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("cannot open " + missing), std::string::npos) << tool.Stderr();
    const JsonValue doc = Document(dir + "/s.json");
    const auto entries = ByPort(doc);
    // The missing port keeps its entry in the report, with no starts in it, so a reader can see
    // that it was asked for.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ((*entries.at(there))["summary"]["fixes"].number, 2);
    EXPECT_EQ((*entries.at(there))["ended"].string, "done");
    EXPECT_EQ((*entries.at(missing))["ended"].string, "port lost");
    EXPECT_TRUE((*entries.at(missing))["starts"].items.empty());
    // The campaign as a whole takes the worse ending: one receiver is "done" and one "port lost",
    // which gives "port lost".
    EXPECT_EQ(doc["ended"].string, "port lost");
    fs::remove_all(dir);
}

TEST(TtffSeveralReceivers, ABadPortOrTooManyIsAUsageError) {
    // Written with "=", option and value are a single argument, so the last case can simply repeat
    // it nine times.
    const std::string nine = "--port=/dev/null";
    // Each case is appended to the same run command and holds what should be refused: a bad value,
    // an unknown or repeated option, a port that does not exist, --html with two ports, or nine
    // ports.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "/dev/null,protocol=nmea"},
        {"--port", "/dev/null,baud=1200"},
        {"--port", "/dev/null,speed=9600"},
        {"--port", "/dev/null,protocol=ubx,protocol=pmtk"},
        {"--port", "nowhere,protocol=ubx"},
        {"--port", "/dev/null", "--port", "/dev/zero", "--html", "/tmp/x.html"},
        {nine, nine, nine, nine, nine, nine, nine, nine, nine},
    };
    for (const auto& ports : cases) {
        std::vector<std::string> args = {"run", "--mode", "cold"};
        args.insert(args.end(), ports.begin(), ports.end());
        ToolProcess tool(kTool, args);
        EXPECT_EQ(tool.Wait(), 2) << ports.front() << ": " << tool.Stderr();
    }
}

TEST(TtffSeveralReceivers, OnePortWithItsOwnFamilyWritesTheOneReceiverReport) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = StartReceiver(dir + "/gps", kFamilies[2], "");
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps,protocol=ubx,baud=115200", "--mode",
                             "hot", "--count", "1", "--min-ttff", "0.05", "--csv", dir + "/s.csv",
                             "--json", dir + "/s.json", "--quiet"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    const JsonValue doc = Document(dir + "/s.json");
    // A single port keeps the one-receiver layout even when it carries its own options: a
    // "receiver" object in place of the "receivers" list, and a CSV without the port column.
    EXPECT_EQ(doc["receivers"].type, JsonValue::Type::Null);
    // The options after the comma are split off, so the port is reported as the bare path, with
    // protocol and baud in fields of their own.
    EXPECT_EQ(doc["receiver"]["port"].string, dir + "/gps");
    EXPECT_EQ(doc["receiver"]["protocol"].string, "ubx");
    EXPECT_EQ(doc["receiver"]["baud"].number, 115200);
    EXPECT_EQ(Lines(ToolProcess::Read(dir + "/s.csv")).front().rfind("n,mode,", 0), 0u);
    fs::remove_all(dir);
}

} // namespace
