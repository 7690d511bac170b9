// Navigation initialisation and the start test, with the tick count under the test's control
// and a real pseudo-terminal standing in for the receiver.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "control/ElapsedTime.h"
#include "gps/ReceiverFamily.h"
#include "pages/CInformation.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "support/WaitingMessageBoxes.h"

#include "nmea/NmeaSettings.h"
#include "platform/CPropertySheet.h"
#include "platform/FileApi.h"
#include "platform/FixoraConfig.h"
#include "platform/MessageBox.h"
#include "platform/NativeWindow.h"
#include "platform/QuitSignals.h"
#include "platform/SheetDialog.h"
#include "platform/ThreadApi.h"
#include "platform/TimeApi.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

TEST(ElapsedTime, FormatsWholeHoursMinutesAndSecondsOfTheUnsignedDifference) {
    struct Case {
        const char* legend;
        DWORD start, now;
        const char* text;
    } cases[] = {
        {"under a second", 5000, 5999, "00:00:00"},
        {"thirty-five seconds", 0, 35000, "00:00:35"},
        {"1 h 2 min 5 s", 1000, 1000 + 3725000, "01:02:05"},
        {"100 h 61 s: hours are not reduced to a day", 0, 100u * 3600000u + 61000u, "100:01:01"},
        {"the counter wrapped between start and fix", 0xFFFFF000u, 0x00007530u, "00:00:34"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElapsedTime::Format(ElapsedTime::Between(c.start, c.now)).ToUtf8(), c.text)
            << c.legend;
}

namespace {

// The handset's receiver family, the default protocol.
const ReceiverFamily& Psrf() {
    return ReceiverFamily::For(ReceiverProtocol::Psrf);
}

// Counts the paints of every widget: a window that is frozen paints nothing.
class PaintCounter : public QObject {
public:
    PaintCounter() { QApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
    int Paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

const std::string kFix =
    "$GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*67\r\n";

// With its checksum, as a receiver sends it: a wrong one would not be decoded.
std::string Gga(const char* quality) {
    const std::string body = std::string("GPGGA,120000.00,4807.0380,N,01131.0000,E,") + quality +
                             ",08,0.9,545.4,M,46.9,M,,";
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMessages();
        char tmpl[] = "/tmp/fixora-start-XXXXXX";
        m_docs = mkdtemp(tmpl);
        FixoraConfig::Instance().SetDocumentsFolder(m_docs);
        m_peer.MapAs("COM4:");
        SetTestTickCount(1000000);
    }
    void TearDown() override {
        ClearTestTickCount();
        fs::remove_all(m_docs);
    }

    // Opens the port and takes what Fixora sends on opening.
    void Open(CSetting* page) {
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(m_peer.Read(2000, "\r\n"), Psrf().developmentDataOff);
    }
    // Opens the port and starts a repeated test in the mode shown (Hot Start unless chosen).
    void StartRepeated(CSetting* page) {
        Open(page);
        ClickControl(page, IDC_CHECK_REPEAT);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        m_peer.Read(2000, "\r\n");
    }
    // Sends a sentence at the given tick and waits until the reader has handed it on.
    void ReceiveAt(CSetting* page, DWORD tick, const std::string& line) {
        SetTestTickCount(tick);
        m_peer.Write(line);
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find(line.substr(0, 20)) !=
                   std::string::npos;
        }));
        UiThread::ProcessPending(); // the on-fix step runs on the UI thread after the sentence
        page->m_editConsole.SetWindowText(L"");
    }
    std::string LogText() const {
        std::string all;
        for (const auto& e : fs::directory_iterator(m_docs)) {
            std::ifstream f(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            all += ss.str();
        }
        return all;
    }
    std::vector<std::string> LogNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_docs))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string m_docs;
    PtyPeer m_peer;
};

} // namespace

TEST_F(StartTest, SingleStartTakesTheFirstFixAtLeastOneSecondLater) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ChooseListItem(page, IDC_COMBO_NAVINIT, 2);
        SetTestTickCount(1000000);
        int asterisks = GetMessageBeepCount(MB_ICONASTERISK);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Cold));
        EXPECT_EQ(page->m_bTestRunning, 1);
        EXPECT_EQ(GetMessageBeepCount(MB_ICONASTERISK), asterisks + 1);
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "");
        EXPECT_FALSE(ControlEnabled(page, IDC_CHECK_REPEAT));
        EXPECT_FALSE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        EXPECT_FALSE(ControlEnabled(page, IDC_COMBO_NAVINIT));

        ReceiveAt(page, 1000999, kFix); // 999 ms: too soon
        EXPECT_EQ(page->m_bTestRunning, 1);
        for (const char* quality : {"0", "4", "5", "01", ""}) // never a fix
            ReceiveAt(page, 1020000, Gga(quality));
        EXPECT_EQ(page->m_bTestRunning, 1);
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:00");

        ReceiveAt(page, 1035500, Gga("6"));
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:35");
        EXPECT_EQ(GetMessageBeepCount(MB_ICONASTERISK), asterisks + 2);
        EXPECT_TRUE(ControlEnabled(page, IDC_CHECK_REPEAT));
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        EXPECT_TRUE(ControlEnabled(page, IDC_COMBO_NAVINIT));
        ReceiveAt(page, 1099000, kFix); // the test is over: nothing changes
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:35");
        EXPECT_TRUE(LogNames().empty());
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, RepeatedTestCountsLogsAndRestartsUntilRepeatIsUnchecked) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ChooseListItem(page, IDC_COMBO_NAVINIT, 1);
        ClickControl(page, IDC_CHECK_REPEAT);
        EXPECT_EQ(page->m_bRepeat, 1);
        SetTestTickCount(2000000);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Warm));
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "0");
        EXPECT_TRUE(ControlEnabled(page, IDC_CHECK_REPEAT));
        EXPECT_FALSE(ControlEnabled(page, IDC_BUTTON_NAVINIT));

        DWORD start = 2000000;
        const int seconds[] = {35, 62, 3725};
        for (int i = 0; i < 3; ++i) {
            start += static_cast<DWORD>(seconds[i]) * 1000u + 250u;
            ReceiveAt(page, start, kFix);
            EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), std::to_string(i + 1));
            EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Warm))
                << "restart " << i;
            EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:00"); // the clock starts again
        }
        EXPECT_EQ(LogText(), "001 00:00:35\r\n002 00:01:02\r\n003 01:02:05\r\n");
        ASSERT_EQ(LogNames().size(), 1u);
        EXPECT_EQ(LogNames()[0].rfind("QYM_GPS_NAV_INIT_WS_", 0), 0u);
        EXPECT_EQ(LogNames()[0].size(), 39u);

        ClickControl(page, IDC_CHECK_REPEAT); // unchecked: stops at once, sends nothing
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_EQ(m_peer.Read(300), "");
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "3");
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        ReceiveAt(page, start + 50000, kFix);
        EXPECT_EQ(LogText(), "001 00:00:35\r\n002 00:01:02\r\n003 01:02:05\r\n");
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, FixNumbersGrowToFourDigitsAfter999) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        UiThread::Invoke([&] { page->m_nFixCount = 999; });
        ReceiveAt(page, 1000000 + 7000, kFix);
        EXPECT_EQ(LogText(), "1000 00:00:07\r\n");
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, ClosingThePortStopsTheClockAndShowsTheFinalTime) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ClickControl(page, IDC_CHECK_REPEAT);
        SetTestTickCount(0xFFFFFFFFu - 1000u); // the counter wraps during the test
        ClickControl(page, IDC_BUTTON_NAVINIT);
        m_peer.Read(2000, "\r\n");
        SetTestTickCount(0xFFFFFFFFu - 1000u + 3725000u);
        ClickControl(page, IDC_BUTTON_OPEN); // close
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "01:02:05");
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_EQ(page->m_bRepeat, 0);
        // The page shows the state it is in: the box unchecked and usable again.
        EXPECT_FALSE(ControlChecked(page, IDC_CHECK_REPEAT));
        EXPECT_TRUE(ControlEnabled(page, IDC_CHECK_REPEAT));
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        EXPECT_TRUE(ControlEnabled(page, IDC_COMBO_NAVINIT));

        // A single start stopped by closing the port leaves the Repeat box usable too.
        Open(page);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        m_peer.Read(2000, "\r\n");
        EXPECT_FALSE(ControlEnabled(page, IDC_CHECK_REPEAT));
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_TRUE(ControlEnabled(page, IDC_CHECK_REPEAT));
    });
}

TEST_F(StartTest, NavInitWithThePortClosedStartsNothing) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_CHECK_REPEAT);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Please open COM port first.."});
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        EXPECT_TRUE(LogNames().empty());
    });
}

TEST_F(StartTest, ASendFailureDuringARepeatedTestEndsItAfterTheFixIsCountedAndLogged) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        // The next start cannot be written: the port's handle no longer works.
        HANDLE real = theApp.m_hPort;
        theApp.m_hPort = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7fff0001));
        page->HandleFix(1000000 + 12000, page->StartNumber());
        theApp.m_hPort = real;
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to send NMEA command.."});
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "1");
        EXPECT_EQ(LogText(), "001 00:00:12\r\n");
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, AFixStillQueuedWhenThePortClosesIsTheTestsLastAndSendsNothing) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        // The reader has handed over a fix; the UI thread gets to it only while closing.
        SetTestTickCount(1000000 + 12000);
        page->OnFixReceived();
        SetTestTickCount(1000000 + 15000);
        ClickControl(page, IDC_BUTTON_OPEN); // close
        UiThread::ProcessPending();
        EXPECT_TRUE(ShownMessages().empty());
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "1");
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:12");
        EXPECT_EQ(LogText(), "001 00:00:12\r\n");
        EXPECT_FALSE(ControlChecked(page, IDC_CHECK_REPEAT));
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
    });
}

TEST_F(StartTest, ALogThatCannotBeWrittenIsSaidOnceAndTheTestGoesOn) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        // The log's handle stops working, as a lost drive's would.
        HANDLE real = page->m_hNavInitFile;
        page->m_hNavInitFile = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(0x7fff0002));
        page->HandleFix(1000000 + 12000, page->StartNumber());
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Hot));
        page->HandleFix(1000000 + 12000 + 9000, page->StartNumber());
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Hot));
        UiThread::ProcessPending();
        page->m_hNavInitFile = real;
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to write Nav. Init. File.."});
        EXPECT_EQ(page->m_bTestRunning, 1);
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "2");
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, SoftKeyColdStartSelectsTheModeAndPressesNavInit) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        UiThread::Invoke([&] {
            auto* menuKey = sheet.Dialog()->SoftKeyBar()->findChild<QToolButton*>(
                QStringLiteral("SoftKey%1").arg(ID_MENU_MENU));
            ASSERT_NE(menuKey, nullptr);
            for (QAction* a : menuKey->menu()->actions())
                if (a->text() == QLatin1String("Cold Start"))
                    a->trigger();
        });
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), Psrf().Restart(RestartMode::Cold));
        EXPECT_EQ(page->m_cbNavInitMode.GetCurSel(), 2);
        EXPECT_EQ(page->m_bTestRunning, 1);
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, ASendThatWaitsAndFailsTakesTheStartsFixOnceWithOneBoxAndEndsTheTest) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        // The receiver stops reading: the next start's write waits for its time-out, then
        // fails with a box. More fixes of the same start come in while the box is up, and the
        // box's loop handles them.
        ASSERT_GT(m_peer.StopTakingInput(), 0u);
        auto fixesShown = [&] {
            const std::string shown = ConsoleShown(page, IDC_EDIT_CONSOLE);
            int n = 0;
            for (size_t at = shown.find("$GPGGA"); at != std::string::npos;
                 at = shown.find("$GPGGA", at + 1))
                ++n;
            return n;
        };
        bool fed = false; // once: a box inside a box (the fault) must not feed more
        WaitingMessageBoxes boxes([&](const std::string&) {
            if (std::exchange(fed, true))
                return;
            SetTestTickCount(1000000 + 6000);
            m_peer.Write(kFix + kFix + kFix);
            EXPECT_TRUE(WaitUntil([&] { return fixesShown() >= 5; }, 20000)) << fixesShown();
            UiThread::ProcessPending();
        });
        SetTestTickCount(1000000 + 5000);
        m_peer.Write(kFix + kFix);
        ASSERT_TRUE(WaitUntil([&] { return page->m_bTestRunning == 0; }, 30000))
            << page->m_nFixCount << " fixes, " << ShownMessages().size() << " boxes, console "
            << ConsoleShown(page, IDC_EDIT_CONSOLE);
        UiThread::ProcessPending();
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to send NMEA command.."});
        EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
        EXPECT_EQ(LogText(), "001 00:00:05\r\n");
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "1");
        EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:05");
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, WithoutItsLogATestCountsFromZeroAlreadyWhileTheLogsBoxIsUp) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        UiThread::Invoke([&] { page->m_nFixCount = 4; }); // left by an earlier test
        // A folder below a file can never be made: the log cannot open.
        std::ofstream(m_docs + "/blocker") << "not a folder";
        FixoraConfig::Instance().SetDocumentsFolder(m_docs + "/blocker/logs");
        std::string countAtBox, countAfterFix;
        WaitingMessageBoxes boxes([&](const std::string& text) {
            if (text != "Failed to open Nav. Init. File..")
                return;
            countAtBox = ControlText(page, IDC_STATIC_FIXCOUNT);
            EXPECT_EQ(m_peer.Read(2000, "\r\n"),
                      ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
            ReceiveAt(page, 1000000 + 7000, kFix); // handled while the box is up
            countAfterFix = ControlText(page, IDC_STATIC_FIXCOUNT);
        });
        ClickControl(page, IDC_CHECK_REPEAT);
        SetTestTickCount(1000000);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to open Nav. Init. File.."});
        EXPECT_EQ(countAtBox, "0");
        EXPECT_EQ(countAfterFix, "1");
        EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "1"); // and not reset afterwards
        EXPECT_EQ(page->m_nFixCount, 1);
        EXPECT_EQ(page->m_bTestRunning, 1); // the test runs on without its log
        EXPECT_EQ(m_peer.Read(2000, "\r\n"),
                  ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
        ClickControl(page, IDC_BUTTON_OPEN);
        FixoraConfig::Instance().SetDocumentsFolder(m_docs);
    });
}

TEST_F(StartTest, AFixFromBeforeTheStartItIsHandledWithIsNeverTaken) {
    // The reader stamped the fix, then paused; meanwhile the UI thread took the previous fix
    // and sent the next start, whose number the reader then read. The fix is judged against
    // that start, and its tick is earlier.
    struct Case {
        const char* legend;
        DWORD firstStart;
    } cases[] = {
        {"mid-range ticks", 1000000},
        {"the tick count wraps between the two starts", 0xFFFFFFFFu - 3000u},
    };
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ClickControl(page, IDC_CHECK_REPEAT);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.legend);
            SetTestTickCount(c.firstStart);
            ClickControl(page, IDC_BUTTON_NAVINIT);
            ASSERT_EQ(m_peer.Read(2000, "\r\n"),
                      ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
            const DWORD second = c.firstStart + 5000u;
            SetTestTickCount(second);
            page->HandleFix(second, page->StartNumber());
            ASSERT_EQ(m_peer.Read(2000, "\r\n"),
                      ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
            EXPECT_EQ(page->CurrentStart().tick, second);

            SetTestTickCount(second + 500u);
            page->HandleFix(second - 1u, page->StartNumber());      // the next start's number
            page->HandleFix(second - 1u, page->StartNumber() - 1u); // its own start's number
            // Its own start's number, handled only once the new start is a second old: the tick
            // would count for the new start, the number does not.
            page->HandleFix(second + 1500u, page->StartNumber() - 1u);
            page->HandleFix(second + 999u, page->StartNumber()); // too soon
            EXPECT_EQ(m_peer.Read(300), "");
            EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "1");
            EXPECT_EQ(ControlText(page, IDC_STATIC_ELAPSED), "00:00:00");

            page->HandleFix(second + 1000u, page->StartNumber()); // the first that counts
            EXPECT_EQ(ControlText(page, IDC_STATIC_FIXCOUNT), "2");
            ASSERT_EQ(m_peer.Read(2000, "\r\n"),
                      ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
            ClickControl(page, IDC_CHECK_REPEAT); // stop
            ClickControl(page, IDC_CHECK_REPEAT); // and repeat again for the next case
        }
        EXPECT_EQ(LogText(), "001 00:00:05\r\n002 00:00:01\r\n001 00:00:05\r\n002 00:00:01\r\n");
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, ClosingTheSheetWhileATestWaitsClosesThePortAndLeavesAWholeLog) {
    const int threads = LiveThreadCount();
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        ReceiveAt(page, 1000000 + 9000, kFix);
        ASSERT_EQ(m_peer.Read(2000, "\r\n"),
                  ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(RestartMode::Hot));
        // The body returns with the next start waiting: the sheet closes as Exit closes it.
    });
    EXPECT_EQ(theApp.m_bPortOpen, 0);
    EXPECT_EQ(theApp.m_hPort, nullptr);
    EXPECT_EQ(LiveThreadCount(), threads);
    EXPECT_TRUE(ShownMessages().empty());
    EXPECT_EQ(LogText(), "001 00:00:09\r\n");
    // The port is free again: someone else can have it.
    HANDLE other =
        CreateFileW(L"COM4:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);
}

// A fix whose checksum is wrong was damaged on the way: the console and the output log keep it
// as received, byte for byte, but neither the Information page nor the start test believes
// it. With checksums ignored it is decoded and counts, as the first receivers' tool had it.
TEST_F(StartTest, ADamagedFixIsShownAndLoggedButNeitherDecodedNorCounted) {
    const std::string damaged =
        "$GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n";
    for (const char* checksums : {"verify", "ignore"}) {
        SCOPED_TRACE(checksums);
        const bool verify = std::string(checksums) == "verify";
        ASSERT_TRUE(NmeaSettings::Instance().SetChecksums(checksums));
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            Open(page);
            ClickControl(page, IDC_CHECK_LOG);
            SetTestTickCount(1000000);
            ClickControl(page, IDC_BUTTON_NAVINIT);
            m_peer.Read(2000, "\r\n");
            SetTestTickCount(1035500);
            m_peer.Write(damaged);
            const std::string shown = damaged.substr(0, damaged.size() - 2);
            EXPECT_TRUE(WaitUntil([&] {
                return ConsoleShown(page, IDC_EDIT_CONSOLE).find(shown) != std::string::npos;
            }));
            UiThread::ProcessPending();
            EXPECT_EQ(page->m_bTestRunning, verify ? 1 : 0);
            ClickControl(page, IDC_CHECK_LOG);
            ClickControl(page, IDC_BUTTON_OPEN);
            EXPECT_EQ(sheet.m_pInformation->m_strLatitude.ToUtf8(), verify ? "" : "N48°07'2.28\"");
        });
        EXPECT_NE(LogText().find(damaged), std::string::npos) << LogText();
        for (const auto& e : fs::directory_iterator(m_docs))
            fs::remove(e.path());
    }
    NmeaSettings::Instance().SetChecksums("verify");
}

TEST_F(StartTest, WhileARestartWaitsForAReceiverThatStoppedReadingTheWindowGoesOn) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ASSERT_GT(m_peer.StopTakingInput(), 0u);
        // What the UI thread does while the restart waits, seen from inside the wait: the
        // timers fire only if the UI thread runs its loop.
        PaintCounter paints;
        std::atomic<bool> posted{false};
        bool waitingAtFirst = false, waitingLater = false;
        int paintsBefore = -1, paintsDuring = -1;
        std::string console;
        QTimer::singleShot(300, [&] {
            waitingAtFirst = ShownMessages().empty() && !ControlEnabled(page, IDC_BUTTON_NAVINIT);
            std::thread([&] { UiThread::Post([&] { posted = true; }); }).join();
            m_peer.Write("$GPTXT,while the restart waits\r\n");
            paintsBefore = paints.Paints();
            sheet.Dialog()->update();
        });
        QTimer::singleShot(1500, [&] {
            waitingLater = ShownMessages().empty();
            paintsDuring = paints.Paints();
            console = page->m_strConsole.ToUtf8(); // as the UI thread has shown it by itself
        });
        const auto clicked = std::chrono::steady_clock::now();
        ClickControl(page, IDC_BUTTON_NAVINIT);
        const auto waited = std::chrono::steady_clock::now() - clicked;

        EXPECT_TRUE(waitingAtFirst) << "the send was not waiting, or the start was not locked";
        EXPECT_TRUE(waitingLater) << "the send did not wait for its limit";
        EXPECT_TRUE(posted) << "posted work did not run while the send waited";
        EXPECT_GT(paintsDuring, paintsBefore) << "nothing was painted while the send waited";
        EXPECT_NE(console.find("while the restart waits"), std::string::npos) << console;
        // The write's limit, then its box; the test never started.
        EXPECT_GE(waited, std::chrono::milliseconds(2900));
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to send NMEA command.."});
        EXPECT_EQ(page->m_bTestRunning, 0);
        EXPECT_TRUE(ControlEnabled(page, IDC_BUTTON_NAVINIT));
        EXPECT_TRUE(ControlEnabled(page, IDC_COMBO_NAVINIT));
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

TEST_F(StartTest, ARestartAskedForWhileAnotherWaitsGoesOutAfterItAndItsClockStartsWhenItDoes) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        StartRepeated(page);
        ASSERT_GT(m_peer.StopTakingInput(), 0u);
        // The repeated test's next hot start waits. Meanwhile the user stops the test and asks
        // for a cold start, which must not overtake it; then the receiver reads again.
        std::string received;
        QTimer::singleShot(200, [&] {
            ClickControl(page, IDC_CHECK_REPEAT); // stops the test
            ChooseListItem(page, IDC_COMBO_NAVINIT, 2);
            QTimer::singleShot(200, [&] {
                SetTestTickCount(1000000 + 9000);
                received = m_peer.Read(5000, Psrf().Restart(RestartMode::Cold));
            });
            ClickControl(page, IDC_BUTTON_NAVINIT);
        });
        page->HandleFix(1000000 + 5000, page->StartNumber());

        const size_t hot = received.find(Psrf().Restart(RestartMode::Hot));
        const size_t cold = received.find(Psrf().Restart(RestartMode::Cold));
        ASSERT_NE(hot, std::string::npos) << received.substr(received.size() - 200);
        ASSERT_NE(cold, std::string::npos);
        EXPECT_LT(hot, cold) << "the sends went out out of order";
        EXPECT_TRUE(ShownMessages().empty());
        // The cold start is the one running, a single start timed from when it went out.
        EXPECT_EQ(page->m_bTestRunning, 1);
        EXPECT_EQ(page->m_bRepeat, 0);
        EXPECT_EQ(page->CurrentStart().tick, 1000000u + 9000u);
        EXPECT_EQ(LogText(), "001 00:00:05\r\n");
        ClickControl(page, IDC_BUTTON_OPEN);
    });
}

namespace {
void EndTheSheet() {
    if (CPropertySheet* sheet = CPropertySheet::RunningModal())
        sheet->EndDialog(IDCANCEL);
}
} // namespace

TEST_F(StartTest, ExitOrAQuitWhileARestartWaitsEndsTheSheetAtOnceAndSendsNothing) {
    QuitSignals::Install(&EndTheSheet);
    struct Case {
        const char* legend;
        std::function<void(CMainSheet&)> end;
    } cases[] = {
        {"Exit", [](CMainSheet& sheet) { sheet.OnMenuExit(); }},
        {"a quit signal", [](CMainSheet&) { raise(SIGTERM); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ClearMessages();
        bool endedBeforeTheLimit = false;
        int beepsAfterOpen = 0, beepsAtEnd = 0;
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            Open(page);
            ASSERT_GT(m_peer.StopTakingInput(), 0u);
            beepsAfterOpen = GetMessageBeepTotal();
            QTimer::singleShot(300, [&] { c.end(sheet); });
            ClickControl(page, IDC_BUTTON_NAVINIT);
            // The write's limit would have shown its box: the send was given up before.
            endedBeforeTheLimit = ShownMessages().empty() && !sheet.Dialog()->isVisible();
            beepsAtEnd = GetMessageBeepTotal();
            EXPECT_EQ(page->m_bTestRunning, 0);
        });
        EXPECT_TRUE(endedBeforeTheLimit);
        EXPECT_TRUE(ShownMessages().empty());
        EXPECT_EQ(beepsAtEnd, beepsAfterOpen) << "a beep says something was sent";
        EXPECT_EQ(theApp.m_bPortOpen, 0);
        EXPECT_EQ(m_peer.Read(500).find("$PSRF101"), std::string::npos) << "the restart went out";
        ReopenMessageBoxes();
    }
}
