// fixora-ttff run with the receiver behind ser2net on the loopback address: each start's TTFF
// agrees with the receiver's own record to within 50 ms of the wall clock, the network path
// included, and a server that goes away and comes back is a hang-up the campaign reopens.
#include "ToolProcess.h"

#include "support/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A simulated receiver is put behind a ser2net server, and the tool is pointed at the server's TCP
// address instead of the device. The receiver has to exist before the server is started on it, and
// the server before the tool connects. Where ser2net cannot be started, the TCP tests clean up and
// skip with the reason. Results are picked out of the JSON text by key and compared with the
// receiver's log or with the expected outcomes.
constexpr const char* kTool = "tools/fixora-ttff";
constexpr int kScale = 20; // a cold start of about 40 s takes about 2 s

std::unique_ptr<ToolProcess> StartReceiver(const std::string& link, std::vector<std::string> args) {
    // args is the function's own copy, so putting the time scale in front leaves the caller's list
    // alone.
    args.insert(args.begin(), {"--time-scale", std::to_string(kScale)});
    return ToolProcess::Receiver(link, args);
}

std::vector<std::string> Lines(const std::string& text) {
    return ToolProcess::Lines(text);
}

std::vector<std::string> JsonValues(const std::string& json, const std::string& key) {
    std::vector<std::string> values;
    // This searches the text without regard to nesting, so it returns every value of the key in
    // document order. Strings keep their quotes, which is why the tests compare with "\"fix\"",
    // and null comes back as the word null. The quote before the key prevents a match on a longer
    // name that merely ends in it.
    const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|[-0-9.]+|null)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

TEST(NetworkCampaign, OverTcpEachStartAgreesWithTheReceiversRecord) {
    const std::string dir = ToolProcess::TempFolder();
    const std::string log = dir + "/receiver-ttff.txt";
    auto receiver = StartReceiver(dir + "/gps", {"--seed", "61", "--ttff-log", log});
    const int port = ServerProcess::FreePort();
    std::string why;
    auto ser2net = ServerProcess::Ser2net(dir + "/gps", port, dir, why);
    if (!ser2net) {
        fs::remove_all(dir);
        GTEST_SKIP() << why;
    }
    ToolProcess tool(kTool, {"run", "--port", "tcp://127.0.0.1:" + std::to_string(port), "--mode",
                             "cold", "--count", "3", "--timeout", "20", "--json", dir + "/s.json"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    // The receiver is stopped and waited for before its log is read, so the record is complete.
    receiver->Signal(SIGTERM);
    receiver->Wait();

    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::vector<std::string> ttff = JsonValues(json, "ttff_ms");
    const std::vector<std::string> record = Lines(ToolProcess::Read(log));
    ASSERT_EQ(ttff.size(), 3u) << json;
    ASSERT_EQ(record.size(), ttff.size()) << ToolProcess::Read(log);
    for (size_t i = 0; i < ttff.size(); ++i) {
        std::istringstream line(record[i]);
        std::string mode;
        long long config = 0, simMs = 0, wallMs = 0;
        ASSERT_TRUE(line >> mode >> config >> simMs >> wallMs) << record[i];
        // A start without a fix has null here, and std::stoll would throw on that, so it is ruled
        // out first.
        ASSERT_NE(ttff[i], "null");
        // Wall-clock milliseconds on both sides: the loopback path and ser2net add little.
        EXPECT_NEAR(std::stoll(ttff[i]), wallMs, 50) << "start " << i + 1;
    }
    fs::remove_all(dir);
}

TEST(NetworkCampaign, AServerThatGoesAndComesBackIsReopenedAndTheCampaignGoesOn) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver = StartReceiver(dir + "/gps", {"--seed", "62"});
    const int port = ServerProcess::FreePort();
    std::string why;
    auto ser2net = ServerProcess::Ser2net(dir + "/gps", port, dir, why);
    if (!ser2net) {
        fs::remove_all(dir);
        GTEST_SKIP() << why;
    }
    ToolProcess tool(kTool, {"run", "--port", "tcp://127.0.0.1:" + std::to_string(port), "--mode",
                             "cold", "--count", "3", "--timeout", "20", "--retries", "10", "--csv",
                             dir + "/s.csv", "--json", dir + "/s.json"});
    // Two lines are the header and the first start's row, so the server is stopped only after one
    // start has completed. The wait ends after about 30 s at the latest.
    for (int i = 0; i < 3000 && Lines(ToolProcess::Read(dir + "/s.csv")).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ser2net->Stop();
    // The outage lasts 1.5 s, and --retries 10 gives the tool several attempts to get through it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The same port number is used again, because the running tool knows only the address it was
    // given.
    auto again = ServerProcess::Ser2net(dir + "/gps", port, dir, why);
    // The server has already run once in this test, so failing to start now is an error and not a
    // reason to skip.
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::vector<std::string> results = JsonValues(json, "result");
    ASSERT_EQ(results.size(), 3u) << json;
    EXPECT_EQ(results[0], "\"fix\"");
    // Exactly one start is lost to the outage. Which of the later two it is depends on timing, so
    // only the first result has a fixed place.
    EXPECT_EQ(std::count(results.begin(), results.end(), "\"failed\""), 1) << json;
    // The comparison with a one-element list also requires that "ended" occurs just once in the
    // report.
    EXPECT_EQ(JsonValues(json, "ended"), std::vector<std::string>{"\"done\""});
    receiver->Signal(SIGTERM);
    receiver->Wait();
    fs::remove_all(dir);
}

TEST(NetworkCampaign, ASourceThatTakesNoCommandsIsRefusedAtTheStart) {
    // No receiver or server is started: the refusal is about the kind of source, so nothing has to
    // be listening on the port.
    const int port = ServerProcess::FreePort();
    ToolProcess tool(kTool, {"run", "--port", "udp://127.0.0.1:" + std::to_string(port), "--mode",
                             "cold", "--count", "2"});
    EXPECT_EQ(tool.Wait(), 1) << tool.Stderr();
    EXPECT_NE(tool.Stderr().find("takes no commands, so no start can be sent"), std::string::npos)
        << tool.Stderr();
}

} // namespace
