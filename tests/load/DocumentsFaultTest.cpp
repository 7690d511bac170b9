// A documents folder that cannot take the output log: logging fails with its message and
// stays off while the box keeps its check mark, and the console goes on showing every line.
// A log that fills up says so once, and the console goes on as well.
#include "load/LoadFixture.h"

#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FixoraConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

class DocumentsFault : public LoadFixture {};

TEST_F(DocumentsFault, AnUnusableFolderFailsTheLogAndLosesNothingFromTheConsole) {
    const struct {
        const char* legend;
        std::function<std::string()> folder;
    } cases[] = {
        {"configured but missing", [&] { return m_dir + "/missing"; }},
        {"a file where the folder should be",
         [&] {
             std::ofstream(m_dir + "/file") << "not a folder";
             return m_dir + "/file";
         }},
        // Root writes anywhere chmod allows; these refuse new files to root too.
        {"read-only, sysfs", [] { return std::string("/sys/kernel"); }},
        {"read-only, procfs", [] { return std::string("/proc/self"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        ClearMessages();
        FixoraConfig::Instance().SetDocumentsFolder(c.folder());
        PtyPeer peer;
        peer.MapAs("COM4:");
        std::string shown;
        auto send = [&](int from, int to) {
            std::string lines;
            for (int i = from; i < to; ++i) {
                lines += "$GPTXT,line " + std::to_string(i) + "\r\n";
                shown += "$GPTXT,line " + std::to_string(i) + "\n";
            }
            peer.Write(lines);
        };
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            ClickControl(page, IDC_BUTTON_OPEN);
            peer.Read(2000, "\r\n");
            send(0, 6);
            ClickControl(page, IDC_CHECK_LOG);
            EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to open Log File.."});
            EXPECT_TRUE(ControlChecked(page, IDC_CHECK_LOG));
            EXPECT_EQ(page->m_bLogging, 0);
            EXPECT_EQ(page->m_hLogFile, nullptr);
            send(6, 12);
            EXPECT_TRUE(WaitUntil([&] { return ConsoleShown(page, IDC_EDIT_CONSOLE) == shown; }))
                << ConsoleShown(page, IDC_EDIT_CONSOLE);
            ClickControl(page, IDC_CHECK_LOG); // unchecked: nothing to close
            EXPECT_EQ(ShownMessages().size(), 1u);

            // Once the folder is there, the next try logs.
            FixoraConfig::Instance().SetDocumentsFolder(m_docs);
            ClickControl(page, IDC_CHECK_LOG);
            EXPECT_EQ(page->m_bLogging, 1);
            send(12, 13);
            EXPECT_TRUE(WaitUntil([&] { return ConsoleShown(page, IDC_EDIT_CONSOLE) == shown; }));
            ClickControl(page, IDC_BUTTON_OPEN);
            ClickControl(page, IDC_CHECK_LOG);
        });
        const auto logs = Logs();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].second, "$GPTXT,line 12\r\n");
        std::filesystem::remove(m_docs + "/" + logs[0].first);
        EXPECT_EQ(ShownMessages().size(), 1u);
        ExpectNothingLeftBehind();
    }
}

TEST_F(DocumentsFault, ALogThatCannotTakeMoreSaysSoOnceAndTheConsoleGoesOn) {
    // A disk that fills up while logging: the process may write no file past 1 KiB (writes
    // beyond fail with EFBIG instead of raising SIGXFSZ).
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    struct sigaction quiet {
    }, old{};
    quiet.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &quiet, &old);
    struct rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    ClearMessages();
    PtyPeer peer;
    peer.MapAs("COM4:");
    std::string sent, shown;
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_CHECK_LOG);
        ClickControl(page, IDC_BUTTON_OPEN);
        peer.Read(2000, "\r\n");
        for (int i = 0; i < 40; ++i) {
            const std::string line = "$GPTXT,line " + std::to_string(i) + " of a log that fills up";
            sent += line + "\r\n";
            shown = line + "\n"; // the console shows the newest
            peer.Write(line + "\r\n");
        }
        EXPECT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).ends_with(shown) &&
                   !ShownMessages().empty();
        })) << ConsoleShown(page, IDC_EDIT_CONSOLE);
        EXPECT_EQ(page->m_bLogging, 1);
        ClickControl(page, IDC_BUTTON_OPEN);
        ClickControl(page, IDC_CHECK_LOG);
    });
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old, nullptr);

    // Once, for the whole log, however many lines failed after it.
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to write Log File.."});
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].second.size(), 1024u);
    EXPECT_EQ(logs[0].second, sent.substr(0, 1024));
    ExpectNothingLeftBehind();
}
