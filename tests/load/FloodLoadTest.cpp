// A flood far beyond any serial receiver's speed, with the console on screen and logging on
// from before the first byte: the output log must be what the receiver sent, byte for byte,
// and memory must stay level while the flood goes on; and a flood with no pacing at all, as
// fast as the terminal takes it, logged byte for byte up to the moment the port closes.
#include "load/GrowingFile.h"
#include "load/LoadFixture.h"
#include "load/LoadScale.h"
#include "load/MemoryTrend.h"
#include "load/SentStream.h"
#include "load/Watchdog.h"

#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FixoraConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Where two long texts first part, told briefly (a whole flood is too long to print).
std::string FirstDifference(const std::string& got, const std::string& want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    if (i == got.size() && i == want.size())
        return "none";
    const size_t from = i < 40 ? 0 : i - 40;
    return "at byte " + std::to_string(i) + " of " + std::to_string(got.size()) + " logged / " +
           std::to_string(want.size()) + " sent: logged \"" + got.substr(from, 100) + "\" sent \"" +
           want.substr(from, 100) + "\"";
}

// Memory may rise while the flood starts (console, queues, caches warm up), then not: the
// last third of the run may not go beyond the first third by more than this.
constexpr size_t kMemorySlack = 6u << 20;

} // namespace

class FloodLoad : public LoadFixture {};

TEST_F(FloodLoad, FullSpeedFloodIsLoggedByteForByteInLevelMemory) {
    const int seconds = LoadSeconds();
    const long lines = seconds * (kFloodBaud / 10) / kAverageLineBytes;
    const std::string sent = m_dir + "/sent.nmea";
    SimulatedReceiver receiver({"--seed", "7", "--flood", std::to_string(kFloodBaud),
                                "--flood-lines", std::to_string(lines), "--write-log", sent});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    // Twice the flood's time and some: a reader that keeps up needs the flood's time.
    const int deadlineMs = (2 * seconds + 15) * 1000;
    Watchdog watchdog(2 * seconds + 60, "the flood test");

    MemoryTrend memory;
    GrowingFile log(m_docs);
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_CHECK_LOG); // before the port opens: every line goes to the log
        ASSERT_EQ(page->m_bLogging, 1);
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(theApp.m_bPortOpen, 1);
        const bool all = WaitUntil(
            [&] {
                memory.Sample();
                return log.Lines() >= static_cast<size_t>(lines);
            },
            deadlineMs);
        EXPECT_TRUE(all) << log.Lines() << " of " << lines << " lines logged within "
                         << deadlineMs / 1000 << " s";
        // The console catches up with the last line once the flood is over.
        SentStream stream(ReadAll(sent));
        ASSERT_GT(stream.Lines(), 0u);
        const std::string last(stream.Line(stream.Lines() - 1));
        EXPECT_TRUE(WaitUntil(
            [&] { return ConsoleShown(page, IDC_EDIT_CONSOLE).find(last) != std::string::npos; }));
        EXPECT_EQ(page->m_editConsole.GetLineCount(), CSetting::kConsoleLines);
        ClickControl(page, IDC_BUTTON_OPEN);
        ClickControl(page, IDC_CHECK_LOG);
    });
    receiver.Stop();

    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string wanted = ReadAll(sent);
    EXPECT_EQ(SentStream(wanted).Lines(), static_cast<size_t>(lines));
    EXPECT_TRUE(logs[0].second == wanted) << FirstDifference(logs[0].second, wanted);
    EXPECT_TRUE(ShownMessages().empty());
    ExpectNothingLeftBehind();

    ASSERT_GE(memory.Samples(), 9u);
    EXPECT_LE(memory.LastThirdPeak(), memory.FirstThirdPeak() + kMemorySlack) << memory.Describe();
    RecordProperty("memory", memory.Describe());
}

TEST_F(FloodLoad, AFloodAsFastAsTheTerminalTakesIsLoggedByteForByteUntilThePortCloses) {
    // No pacing at all: the receiver writes whenever the terminal has room, so the reader sets
    // the speed. Closing the port mid-flood ends the log at the last whole line read.
    const int seconds = LoadSeconds();
    const std::string sent = m_dir + "/sent.nmea";
    SimulatedReceiver receiver({"--seed", "8", "--flood", "max", "--write-log", sent});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    Watchdog watchdog(seconds + 60, "the full-speed flood test");

    MemoryTrend memory;
    GrowingFile log(m_docs);
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_CHECK_LOG);
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(theApp.m_bPortOpen, 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        WaitUntil(
            [&] {
                memory.Sample();
                log.Lines();
                return std::chrono::steady_clock::now() >= until;
            },
            (seconds + 10) * 1000);
        ClickControl(page, IDC_BUTTON_OPEN);
        ClickControl(page, IDC_CHECK_LOG);
        EXPECT_EQ(page->m_editConsole.GetLineCount(), CSetting::kConsoleLines);
    });
    receiver.Stop();

    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string& logged = logs[0].second;
    const std::string wanted = ReadAll(sent);
    ASSERT_GT(logged.size(), 0u);
    EXPECT_TRUE(logged.ends_with("\r\n"));
    ASSERT_LE(logged.size(), wanted.size());
    EXPECT_TRUE(wanted.compare(0, logged.size(), logged) == 0)
        << FirstDifference(logged, wanted.substr(0, logged.size()));
    EXPECT_TRUE(ShownMessages().empty());
    ExpectNothingLeftBehind();
    RecordProperty("logged_mb_per_s", std::to_string(static_cast<double>(logged.size()) / 1e6 /
                                                     static_cast<double>(seconds)));

    ASSERT_GE(memory.Samples(), 9u);
    EXPECT_LE(memory.LastThirdPeak(), memory.FirstThirdPeak() + kMemorySlack) << memory.Describe();
}
