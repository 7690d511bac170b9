// Fixora's programs on one port: whichever has it first keeps it, the others are refused with
// the holder named (root included, whom the terminal's exclusive mark does not stop), and a
// reader that takes no lock is named in a campaign's reports. The window's side is its own
// port open, made in this process.
#include "ToolProcess.h"
#include "support/ChildProcess.h"

#include "platform/CommApi.h"
#include "platform/DeviceOpeners.h"
#include "platform/FailureReason.h"
#include "platform/FileApi.h"
#include "platform/FixoraConfig.h"
#include "platform/PortLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTool = "tools/fixora-ttff";
constexpr const char* kDecode = "tools/fixora-decode";
constexpr const char* kReceiver = "sim/fixora-receiver";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// A receiver on dir/gps and a lock folder of the test's own, seen by this process and by the
// programs it starts.
class PortSharing : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ToolProcess::TempFolder();
        fs::create_directory(m_dir + "/lock");
        setenv("FIXORA_LOCK_DIR", (m_dir + "/lock").c_str(), 1);
        m_receiver = std::make_unique<ToolProcess>(
            kReceiver, std::vector<std::string>{"--link", Link(), "--duration", "300",
                                                "--time-scale", "20", "--seed", "7"});
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Link()); })) << m_receiver->Stderr();
        m_lockFile = m_dir + "/lock/" + PortLock::FileName(Link());
        FixoraConfig::Instance().SetPortDevice("COM5:", Link());
    }
    void TearDown() override {
        m_receiver.reset();
        unsetenv("FIXORA_LOCK_DIR");
        FixoraConfig::Instance().Reload();
        fs::remove_all(m_dir);
    }
    std::string Link() const { return m_dir + "/gps"; }
    static HANDLE OpenAsTheWindow() {
        return CreateFileW(L"COM5:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    std::unique_ptr<ToolProcess> Campaign(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"run",        "--port", Link(),      "--mode", "hot",
                                         "--min-ttff", "0.05",   "--timeout", "10",     "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ToolProcess>(kTool, args);
    }

    std::string m_dir;
    std::string m_lockFile;
    std::unique_ptr<ToolProcess> m_receiver;
};

// cat on the port, as someone checking the receiver by hand would run it.
struct Cat {
    explicit Cat(const std::string& device)
        : pid(ChildProcess::Spawn({"cat", device}, ChildProcess::Stream::Inherited(),
                                  ChildProcess::Stream::Null())) {}
    ~Cat() { ChildProcess::Stop(pid, SIGKILL); }
    pid_t pid = -1;
};

} // namespace

// The lock file refuses the others; where it is missing (a holder that could not write one),
// the flock on the descriptor still does, and the holder is found among the port's openers.
TEST_F(PortSharing, TheWindowsOpenPortRefusesTheTools) {
    const std::string holder =
        DeviceOpeners::Describe({getpid(), DeviceOpeners::ProgramOf(getpid())});
    for (bool lockFile : {true, false}) {
        SCOPED_TRACE(lockFile ? "with its lock file" : "with flock alone");
        HANDLE h = OpenAsTheWindow();
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
        ASSERT_TRUE(fs::exists(m_lockFile));
        if (!lockFile)
            fs::remove(m_lockFile);

        auto campaign = Campaign({"--count", "1"});
        EXPECT_EQ(campaign->Wait(), 1);
        ToolProcess decode(kDecode, {Link()});
        EXPECT_EQ(decode.Wait(), 2);
        for (const std::string& err : {campaign->Stderr(), decode.Stderr()}) {
            EXPECT_TRUE(Contains(err, "in use by " + holder)) << err;
            EXPECT_EQ(Contains(err, m_lockFile), lockFile) << err;
        }
        CloseHandle(h);
        EXPECT_FALSE(fs::exists(m_lockFile)) << "the window's close leaves its lock";
    }
}

TEST_F(PortSharing, ARunningCampaignRefusesTheWindowAndTheDecoder) {
    auto campaign = Campaign({"--count", "1000"});
    ASSERT_TRUE(WaitFor([&] { return PortLock::HolderOf(m_lockFile) != 0; })) << campaign->Stderr();
    const pid_t tool = PortLock::HolderOf(m_lockFile);
    const std::string holder = "in use by PID " + std::to_string(tool) + " (fixora-ttff)";

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(OpenAsTheWindow(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The reason is what the "Open COM port failed.." box shows as its details.
    const std::string details = FailureReason::Take();
    EXPECT_TRUE(Contains(details, holder)) << details;
    EXPECT_TRUE(Contains(details, m_lockFile)) << details;

    ToolProcess decode(kDecode, {Link()});
    EXPECT_EQ(decode.Wait(), 2);
    EXPECT_TRUE(Contains(decode.Stderr(), holder)) << decode.Stderr();

    campaign->Signal(SIGINT);
    EXPECT_EQ(campaign->Wait(), 130) << campaign->Stderr();
    EXPECT_FALSE(fs::exists(m_lockFile)) << "the campaign's end leaves its lock";
    HANDLE h = OpenAsTheWindow();
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << FailureReason::Take();
    CloseHandle(h);
}

// A reader that appears between starts is named once, on standard error, in the summary and
// in the JSON; the run does not pass as a good one unless that is asked for.
TEST_F(PortSharing, AReaderWithoutALockIsNamedInTheReports) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "--allow-other-readers" : "by default");
        const std::string csv = m_dir + "/s.csv", json = m_dir + "/s.json";
        // The settle time leaves the reader time to be there before the second start; a start
        // it shares may lose its fix to it, so that one is kept short.
        std::vector<std::string> extra = {"--count", "2",     "--settle", "1",      "--timeout",
                                          "3",       "--csv", csv,        "--json", json};
        if (allowed)
            extra.push_back("--allow-other-readers");
        auto campaign = Campaign(extra);
        ASSERT_TRUE(WaitFor([&] {
            return ToolProcess::Read(csv).find("\n1,") != std::string::npos;
        })) << campaign->Stderr();
        Cat cat(Link());
        ASSERT_TRUE(WaitFor([&] {
            const auto openers = DeviceOpeners::Of(Link());
            return std::any_of(openers.begin(), openers.end(),
                               [&](const DeviceOpeners::Process& p) { return p.pid == cat.pid; });
        }));
        const int status = campaign->Wait();
        const std::string named = "PID " + std::to_string(cat.pid) + " (cat) also had " + Link();

        EXPECT_EQ(status, allowed ? 0 : 3) << campaign->Stderr();
        const std::string err = campaign->Stderr();
        const size_t first = err.find("warning: " + named);
        EXPECT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find("warning: " + named, first + 1), std::string::npos) << "said twice";
        EXPECT_TRUE(Contains(campaign->Stdout(), "warning: " + named)) << campaign->Stdout();
        EXPECT_TRUE(Contains(ToolProcess::Read(json), "\"warnings\":[\"" + named))
            << ToolProcess::Read(json);
    }
}
