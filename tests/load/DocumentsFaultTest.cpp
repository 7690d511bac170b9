// A documents folder that cannot take the output log: logging fails with its message and
// stays off while the box keeps its check mark, and the console goes on showing every line.
// A log that fills up says so once, keeps whole lines only, and the console goes on as well.
#include "load/LoadFixture.h"

#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/FileSizeLimit.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/SmallTmpfs.h"
#include "support/TestEnv.h"

#include "platform/CString.h"
#include "platform/FileApi.h"
#include "platform/FixoraConfig.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

class DocumentsFault : public LoadFixture {};

TEST_F(DocumentsFault, AnUnusableFolderFailsTheLogAndLosesNothingFromTheConsole) {
    const struct {
        const char* legend;
        std::function<std::string()> folder;
    } cases[] = {
        {"configured below a file, so it cannot be made",
         [&] {
             std::ofstream(m_dir + "/blocker") << "not a folder";
             return m_dir + "/blocker/logs";
         }},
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

namespace {

// Splits a log into its lines; false when it holds anything but whole lines, each ended by
// CR LF.
bool SplitLines(const std::string& log, std::vector<std::string>* lines) {
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find("\r\n", at);
        if (end == std::string::npos)
            return false;
        lines->push_back(log.substr(at, end - at));
        at = end + 2;
    }
    return true;
}

// Checks that the log holds only lines that were sent, whole, in the order sent, and returns
// how many of the sent ones it lacks.
size_t ExpectSentLinesInOrder(const std::string& log, const std::vector<std::string>& sent) {
    std::vector<std::string> lines;
    EXPECT_TRUE(SplitLines(log, &lines))
        << "ends in a fragment: ..." << log.substr(log.size() > 80 ? log.size() - 80 : 0);
    size_t next = 0;
    for (const std::string& line : lines) {
        while (next < sent.size() && sent[next] != line)
            ++next;
        EXPECT_LT(next, sent.size()) << "not sent, or out of order: " << line;
        if (next == sent.size())
            break;
        ++next;
    }
    return sent.size() - lines.size();
}

std::string LostNote(const std::string& path, size_t lost) {
    return "fixora: " + path + ": " + std::to_string(lost) + (lost == 1 ? " line" : " lines") +
           " could not be written\n";
}

} // namespace

TEST_F(DocumentsFault, ALogThatCannotTakeMoreSaysSoOnceAndKeepsWholeLines) {
    // A disk that fills up while logging: the process may write no file past 1 KiB.
    std::vector<std::string> sent;
    std::string logPath, errors;
    ClearMessages();
    PtyPeer peer;
    peer.MapAs("COM4:");
    {
        FileSizeLimit limit(1024);
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            ClickControl(page, IDC_CHECK_LOG);
            logPath = FilePathOf(page->m_hLogFile);
            ClickControl(page, IDC_BUTTON_OPEN);
            peer.Read(2000, "\r\n");
            std::string shown;
            for (int i = 0; i < 40; ++i) {
                sent.push_back("$GPTXT,line " + std::to_string(i) + " of a log that fills up");
                shown = sent.back() + "\n"; // the console shows the newest
                peer.Write(sent.back() + "\r\n");
            }
            EXPECT_TRUE(WaitUntil([&] {
                return ConsoleShown(page, IDC_EDIT_CONSOLE).ends_with(shown) &&
                       !ShownMessages().empty();
            })) << ConsoleShown(page, IDC_EDIT_CONSOLE);
            EXPECT_EQ(page->m_bLogging, 1);
            ClickControl(page, IDC_BUTTON_OPEN);
            testing::internal::CaptureStderr();
            ClickControl(page, IDC_CHECK_LOG);
            errors = testing::internal::GetCapturedStderr();
        });
    }

    // Once, for the whole log, however many lines failed after it.
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to write Log File.."});
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    // The lines that fit, whole; the first that did not fit is not there in part.
    std::string fitting;
    for (const std::string& line : sent)
        if (fitting.size() + line.size() + 2 <= 1024)
            fitting += line + "\r\n";
    EXPECT_EQ(logs[0].second, fitting);
    const size_t lost = ExpectSentLinesInOrder(logs[0].second, sent);
    EXPECT_EQ(errors, LostNote(logPath, lost));
    ExpectNothingLeftBehind();
}

TEST_F(DocumentsFault, ALogOnAFullDiskHoldsOnlyWholeReceivedLinesAndGoesOnWhenSpaceIsFreed) {
    // The documents folder on a real 256 KiB disk, all but a few pages taken by another file;
    // the receiver sends a full constellation at 57600 baud, the log fills the disk, and then
    // the other file is removed.
    SmallTmpfs disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason() << "; the file size limit test covers the same path";
    FixoraConfig::Instance().SetDocumentsFolder(disk.Path());
    disk.FillLeaving(3 * 4096);
    PtyPeer peer;
    peer.MapAs("COM4:");
    std::vector<std::string> sent;
    auto send = [&](int from, int to) {
        std::string bytes;
        for (int i = from; i < to; ++i) {
            const std::string second = std::to_string(100000 + i);
            for (const std::string& line :
                 {"$GPGSV,3,3,09,31,61,254,45," + second + "*7C",
                  "$GPRMC," + second + ".000,A,4807.0380,N,01131.0000,E,0.0,0.0,231226,,,A*7C"}) {
                sent.push_back(line);
                bytes += line + "\r\n";
            }
        }
        peer.Write(bytes);
    };
    // The reader handles a line's log write before the next line's console line: a line that
    // has reached the console says that every line before it has been written, or failed.
    auto sync = [&](CSetting* page, int n) {
        sent.push_back("$GPTXT,sync " + std::to_string(n));
        peer.Write(sent.back() + "\r\n");
        return WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find(sent.back()) != std::string::npos;
        });
    };
    std::string logPath, errors;
    ClearMessages();
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        peer.Read(2000, "\r\n");
        ClickControl(page, IDC_CHECK_LOG);
        ASSERT_EQ(page->m_bLogging, 1);
        logPath = FilePathOf(page->m_hLogFile);
        send(0, 400); // about 50 KB, far more than the disk has left
        ASSERT_TRUE(sync(page, 1));
        ASSERT_TRUE(WaitUntil([] { return !ShownMessages().empty(); }));
        disk.Free();
        send(400, 450);
        ASSERT_TRUE(sync(page, 2));
        ClickControl(page, IDC_BUTTON_OPEN);
        testing::internal::CaptureStderr();
        ClickControl(page, IDC_CHECK_LOG);
        errors = testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to write Log File.."});
    const std::string log = ReadAll(logPath);
    const size_t lost = ExpectSentLinesInOrder(log, sent);
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(errors, LostNote(logPath, lost));
    // Every line sent after the space was freed is there.
    std::string after;
    for (size_t i = sent.size() - 101; i < sent.size(); ++i)
        after += sent[i] + "\r\n";
    EXPECT_TRUE(log.ends_with(after));
    FixoraConfig::Instance().SetDocumentsFolder(m_docs);
    ExpectNothingLeftBehind();
}

TEST_F(DocumentsFault, AStartTestLogThatCannotTakeMoreKeepsWholeLinesAndCountsTheLostOnes) {
    const std::string path = m_docs + "/QYM_GPS_NAV_INIT_HS_test.txt";
    std::string errors;
    ClearMessages();
    {
        // Three lines of 14 bytes fit; the fourth would go out short.
        FileSizeLimit limit(45);
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            page->m_hNavInitFile = CreateFileW(CString(path.c_str()), GENERIC_WRITE, 0, nullptr,
                                               OPEN_ALWAYS, 0, nullptr);
            ASSERT_NE(page->m_hNavInitFile, INVALID_HANDLE_VALUE);
            for (int fix = 1; fix <= 4; ++fix)
                page->WriteNavInitLine(fix, static_cast<DWORD>(fix) * 35000);
            limit.Lift();
            page->WriteNavInitLine(5, 5 * 35000);
            UiThread::ProcessPending();
            testing::internal::CaptureStderr();
        }); // the page closes its start-test log as it goes
        errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(ReadAll(path), "001 00:00:35\r\n002 00:01:10\r\n003 00:01:45\r\n005 00:02:55\r\n");
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to write Nav. Init. File.."});
    EXPECT_EQ(errors, LostNote(path, 1));
    ExpectNothingLeftBehind();
}
