// The GPS link end to end: the Settings page's controls, the serial port over a real
// pseudo-terminal, the reader thread, the console and the output log.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "support/WaitingMessageBoxes.h"

#include "platform/FileApi.h"
#include "platform/FixoraConfig.h"
#include "platform/MessageBox.h"
#include "platform/ThreadApi.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the settings page inside the main sheet and plays the receiver from the far end of a
// pseudo-terminal mapped as COM4. The tests click controls on the page, write bytes through
// m_peer, poll the console until they show, and then check what the peer got, what the log files
// hold or which messages were raised. Polling is needed because the bytes travel through a reader
// thread. SetUp gives every test its own documents folder and notes the thread count. TearDown
// wants that count back, so the port must be closed by then, by the test or with the sheet.
class GpsLink : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMessages();
        // mkdtemp writes the final name over the XXXXXX in place, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/fixora-gps-XXXXXX";
        m_docs = mkdtemp(tmpl);
        FixoraConfig::Instance().SetDocumentsFolder(m_docs);
        m_peer.MapAs("COM4:");
        // Counted before any sheet runs, so a reader thread that outlives its test shows as a
        // difference in TearDown.
        m_threadsBefore = LiveThreadCount();
    }
    void TearDown() override {
        EXPECT_EQ(LiveThreadCount(), m_threadsBefore);
        fs::remove_all(m_docs);
    }

    // Every file in the documents folder, read whole, by name.
    std::vector<std::pair<std::string, std::string>> Logs() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::directory_iterator(m_docs)) {
            std::ifstream f(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            out.emplace_back(e.path().filename().string(), ss.str());
        }
        // A directory iterator gives no fixed order. The log names carry the date and time with
        // the largest unit first, so sorting by name also puts the logs in the order they were
        // begun, which joining their contents relies on.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The one button toggles: the same click opens a closed port and closes an open one. What a
    // call does therefore depends on the state the calls before it left.
    static void Open(CSetting* page) { ClickControl(page, IDC_BUTTON_OPEN); }

    std::string m_docs;
    PtyPeer m_peer;
    int m_threadsBefore = 0;
};

// Counts the entries of /proc/self/fd. The iterator's own descriptor is among them, one extra on
// each call, so the result is good for comparing two calls and not as an exact count.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

TEST_F(GpsLink, OpeningSendsDevelopmentDataOffAndShowsEveryLineInTheConsole) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ChooseListItem(page, IDC_COMBO_DEVDATA, 1); // port closed: not sent, and not later
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Please open COM port first.."});
        Open(page);
        // Had the choice made while the port was closed been kept for later, $PSRF105,1 would turn
        // up here. The checksum is the XOR of the characters between '$' and '*': "PSRF105," comes
        // to 0F, '0' (30) makes that 3F, and '1' (31) would make it 3E.
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), "$PSRF105,0*3F\r\n");
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Close");
        EXPECT_EQ(theApp.m_bPortOpen, 1);

        std::string sent;
        for (int i = 0; i < 30; ++i)
            sent += "$GPTXT,line " + std::to_string(i) + "\r\n";
        m_peer.Write(sent);
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("line 29") != std::string::npos;
        }));
        // Twenty display lines: the newest nineteen and the empty line after the last CR LF.
        EXPECT_EQ(page->m_editConsole.GetLineCount(), 20);
        std::string shown = ConsoleShown(page, IDC_EDIT_CONSOLE);
        EXPECT_EQ(shown.find("line 10\n"), std::string::npos);
        EXPECT_EQ(shown.rfind("$GPTXT,line 11\n", 0), 0u) << shown;

        // Lines that wrap: the console still keeps twenty display lines, not more and more.
        std::string wide;
        for (int i = 0; i < 60; ++i)
            wide += "$GPGSV,3,1,11,01,12,172,29,03,75,148,44,05,22,315,36,08,10,226,28*78 #" +
                    std::to_string(i) + "\r\n";
        m_peer.Write(wide);
        ASSERT_TRUE(WaitUntil(
            [&] { return ConsoleShown(page, IDC_EDIT_CONSOLE).find("#59") != std::string::npos; }));
        EXPECT_EQ(page->m_editConsole.GetLineCount(), 20);
        // A wide line is 73 or 74 characters with its CR LF, so all sixty would make 4430. The
        // limit of 1600 catches text that goes on growing even if the line count looks right.
        EXPECT_LT(page->m_editConsole.GetWindowTextLength(), 20 * 80);

        ChooseListItem(page, IDC_COMBO_DEVDATA, 0);
        ChooseListItem(page, IDC_COMBO_DEVDATA, 1);
        // With the port open both choices are sent, in the order made. Reading as far as "3E" and
        // its CR LF waits for the second sentence; a plain CR LF would already match at the end of
        // the first.
        EXPECT_EQ(m_peer.Read(2000, "3E\r\n"), "$PSRF105,0*3F\r\n$PSRF105,1*3E\r\n");
        Open(page); // closes
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Open");
        EXPECT_EQ(theApp.m_bPortOpen, 0);
        EXPECT_FALSE(ConsoleShown(page, IDC_EDIT_CONSOLE).empty()); // closing keeps the console
    });
}

// Switches logging on and off around known lines and compares the joined files with the exact
// bytes expected. Apart from the first, each switch waits until the console shows the last line
// sent, since a click made while bytes are still on their way could fall on either side of them.
TEST_F(GpsLink, OutputLogHoldsEveryLineReceivedWhileOnByteForByte) {
    // 7 + 4000 + 1 + 999 = 5007 bytes, with a control byte inside. The 3000 bytes sent before
    // logging comes on are already more than the 2047 the line assembler keeps of a line.
    const std::string longLine =
        "$GPTXT," + std::string(4000, 'x') + "\x01" + std::string(999, 'y');
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        // Takes the sentence sent on opening off the line, so that the short Read further down
        // finds nothing and just passes time.
        m_peer.Read(2000, "\r\n");
        m_peer.Write("$GPGGA,before log\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("before") != std::string::npos;
        }));

        // A long line begun before logging comes on is logged whole, as a short one is.
        m_peer.Write(longLine.substr(0, 3000));
        // A condition that is never true makes this a plain wait of 300 ms. There is no finished
        // line to watch for, and the reader needs time to take in the 3000 bytes before logging
        // comes on.
        WaitUntil([] { return false; }, 300);
        ClickControl(page, IDC_CHECK_LOG);
        ASSERT_EQ(page->m_bLogging, 1);
        m_peer.Write(longLine.substr(3000) + "\r\n");
        // Split reads, a lone line feed, an empty line, garbage before '$' and a control byte.
        m_peer.Write("$GPRMC,12");
        // Gives the reader time to take the first half by itself, so that the sentence is put
        // together from two reads.
        m_peer.Read(50);
        // Carriage returns end lines and line feeds are dropped, so the two returns in a row after
        // the lone line feed give two empty lines. The log puts CR LF after each line, whatever
        // line feeds came in.
        m_peer.Write("34*00\r\n\n\r\rxx$GPGSA,1\x01,2\r\n");
        // A line far longer than the console keeps: the log still gets all of it.
        m_peer.Write(longLine + "\r\n$GPGSA,past long\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("past long") != std::string::npos;
        }));
        ClickControl(page, IDC_CHECK_LOG); // off
        m_peer.Write("$GPGGA,after log\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("after") != std::string::npos;
        }));
        ClickControl(page,
                     IDC_CHECK_LOG); // on again: a new log, or the same second's log continued
        m_peer.Write("$GPGSV,again\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("again") != std::string::npos;
        }));
        ClickControl(page, IDC_CHECK_LOG);
        Open(page);
    });
    // The second switching on may begin a new file or continue the first, depending on whether the
    // clock's second has changed. Joined, the contents are the same either way.
    std::string all;
    for (auto& [name, content] : Logs()) {
        EXPECT_EQ(name.rfind("QYM_GPS_", 0), 0u);
        EXPECT_EQ(name.size(), 27u) << name; // QYM_GPS_YYYYMMDD_hhmmss.txt
        all += content;
    }
    // What counts is when a line ends. The long line begun before logging ended while it was on
    // and comes first; "before log" and "after log" ended while it was off and must be missing.
    EXPECT_EQ(all, longLine + "\r\n$GPRMC,1234*00\r\n\r\n\r\nxx$GPGSA,1\x01,2\r\n" + longLine +
                       "\r\n$GPGSA,past long\r\n$GPGSV,again\r\n");
}

TEST_F(GpsLink, ALineThatDoesNotEndIsLoggedAsItComesWithoutLosingAByte) {
    // Megabytes without a carriage return, as a line held low or a wrong speed may give.
    std::string endless;
    // Grows to at least 3 MiB (3145728 bytes). Every seventh piece ends in 0x01 instead of a
    // comma, so rejected bytes are spread through the whole stretch.
    for (int i = 0; endless.size() < 3u << 20; ++i)
        endless += "$GPGSV," + std::to_string(i) + (i % 7 == 0 ? "\x01" : ",");
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        m_peer.Read(2000, "\r\n");
        ClickControl(page, IDC_CHECK_LOG);
        m_peer.Write(endless + "\r\n$GPGGA,after endless\r\n");
        ASSERT_TRUE(WaitUntil(
            [&] {
                return ConsoleShown(page, IDC_EDIT_CONSOLE).find("after endless") !=
                       std::string::npos;
            },
            20000));
        ClickControl(page, IDC_CHECK_LOG);
        Open(page);
    });
    std::vector<std::pair<std::string, std::string>> logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints sizes and not megabytes of text.
    EXPECT_TRUE(logs[0].second == endless + "\r\n$GPGGA,after endless\r\n")
        << logs[0].second.size() << " bytes logged of " << endless.size() + 26;
}

TEST_F(GpsLink, FailuresAreReportedWithTheirMessages) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        // A port nothing is mapped to.
        ChooseListItem(page, IDC_COMBO_PORT, 7);
        Open(page);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Open COM port failed.."});
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Open");
        ClearMessages();
        // After an open that failed, the page reports a failed send. With a port that was closed
        // or not yet opened it asks for the port to be opened first, so the two states must stay
        // distinct.
        ChooseListItem(page, IDC_COMBO_DEVDATA, 1);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Failed to send NMEA command.."});
        ClearMessages();

        // The right port, but somebody else has it open.
        ChooseListItem(page, IDC_COMBO_PORT, 4);
        // Share mode 0 asks for the port exclusively, so the page's own open has to fail until
        // CloseHandle gives it back.
        HANDLE other = CreateFileW(L"COM4:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        Open(page);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Open COM port failed.."});
        CloseHandle(other);
        ClearMessages();
        Open(page);
        EXPECT_TRUE(ShownMessages().empty());
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Close");
        Open(page);
    });
}

TEST_F(GpsLink, UnpluggingEndsTheReaderWithItsMessageAndThePortOpensAgain) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        m_peer.Read(2000, "\r\n");
        m_peer.Write("$GPGGA,half a li");
        m_peer.Close();
        ASSERT_TRUE(WaitUntil([&] { return !ShownMessages().empty(); }));
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"WaitCommEvent failed.."});
        // The message may come while the reader thread is still on its way out, so the count is
        // polled here and not compared at once.
        ASSERT_TRUE(WaitUntil([&] { return LiveThreadCount() == m_threadsBefore; }));
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Close"); // the user closes it
        Open(page);
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Open");

        PtyPeer again;
        again.MapAs("COM4:");
        // A second peer now answers to COM4, as a device plugged in again would. The opening
        // sentence arriving there and a line reaching the console show that both directions work
        // with the new reader.
        Open(page);
        EXPECT_EQ(again.Read(2000, "\r\n"), "$PSRF105,0*3F\r\n");
        again.Write("$GPTXT,back\r\n");
        EXPECT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("back") != std::string::npos;
        }));
        Open(page);
        m_peer.MapAs("COM4:");
    });
}

TEST_F(GpsLink, HundredOpenCloseCyclesLeaveNoThreadOrDescriptorBehind) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        auto cycles = [&](int n) {
            for (int i = 0; i < n; ++i) {
                Open(page);
                // Written without waiting for it to show, so that a close may meet a reader that
                // still has bytes to deal with.
                m_peer.Write("$GPTXT,cycle\r\n");
                Open(page);
            }
        };
        // Ten cycles come first so that whatever is set up once, on first use, already exists when
        // the two baselines are taken.
        cycles(10);
        const int fds = OpenDescriptors();
        const int handles = LiveHandleCount();
        cycles(100);
        EXPECT_EQ(LiveThreadCount(), m_threadsBefore);
        EXPECT_EQ(LiveHandleCount(), handles);
        // The toolkit makes a few descriptors of its own as it goes (its worker threads'
        // wake-ups); one left behind per cycle would show as a hundred.
        EXPECT_LE(OpenDescriptors(), fds + 5);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
    });
}

TEST_F(GpsLink, ClosingTheSheetWithPortOpenAndLoggingOnClosesBoth) {
    // Taken before the sheet exists, so both the port's and the log's handle must be closed by the
    // time RunMainSheet returns.
    const int handles = LiveHandleCount();
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        ClickControl(page, IDC_CHECK_LOG);
        m_peer.Write("$GPTXT,last words\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("last") != std::string::npos;
        }));
    });
    EXPECT_EQ(theApp.m_bPortOpen, 0);
    EXPECT_EQ(LiveHandleCount(), handles);
    EXPECT_TRUE(ShownMessages().empty());
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].second, "$GPTXT,last words\r\n");
}

TEST_F(GpsLink, OpenCloseIsNotEnteredAgainFromInsideItsOwnWait) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        // The open's box waits; clicks that its loop delivers find Open/Close under way.
        ChooseListItem(page, IDC_COMBO_PORT, 7); // nothing mapped
        {
            // The callback runs while the box is up and clicks the button twice. A nested click
            // that got through would fail to open in the same way and raise another box, giving a
            // second message and two boxes open at once.
            WaitingMessageBoxes boxes([&](const std::string&) {
                ClickControl(page, IDC_BUTTON_OPEN);
                ClickControl(page, IDC_BUTTON_OPEN);
            });
            Open(page);
            EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Open COM port failed.."});
            EXPECT_EQ(boxes.MostOpenAtOnce(), 1);
        }
        EXPECT_EQ(theApp.m_bPortOpen, 0);
        ClearMessages();

        // The close waits for the reader; a click that its wait delivers must not open a new
        // port (with a new reader the close would then wait for) before the close is done.
        ChooseListItem(page, IDC_COMBO_PORT, 4);
        Open(page);
        // Empties the line, so that any byte read after the close means the port was opened again.
        ASSERT_EQ(m_peer.Read(2000, "\r\n"), "$PSRF105,0*3F\r\n");
        int clicksDuringClose = 0;
        // Queued and not called, so it runs when the UI thread next takes posted work, which has
        // to be within the close's wait. The count of 1 checked straight after the close proves
        // that; at 0 the test would show nothing about entering again.
        UiThread::Post([&] {
            ++clicksDuringClose;
            ClickControl(page, IDC_BUTTON_OPEN);
        });
        Open(page); // closes
        EXPECT_EQ(clicksDuringClose, 1);
        EXPECT_EQ(theApp.m_bPortOpen, 0);
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Open");
        EXPECT_EQ(LiveThreadCount(), m_threadsBefore);
        EXPECT_EQ(m_peer.Read(300), ""); // nothing opened it again
        EXPECT_TRUE(ShownMessages().empty());
        Open(page); // and it opens as before
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), "$PSRF105,0*3F\r\n");
        Open(page);
    });
}

TEST_F(GpsLink, ASentenceWrittenBeepsOnceAndOneThatFailsNever) {
    constexpr UINT kSimpleBeep = 0xFFFFFFFF;
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        // The steps run in order on one page and build on each other: whether a choice is written,
        // refused or fails depends on the port state the step before left.
        struct Step {
            const char* legend;
            std::function<void()> act;
            int beeps;
            const char* written = "";
        } steps[] = {
            {"development data on, port never opened",
             [&] { ChooseListItem(page, IDC_COMBO_DEVDATA, 1); }, 0},
            {"open: development data off is written", [&] { Open(page); }, 1, "$PSRF105,0*3F\r\n"},
            {"development data off again, written",
             [&] { ChooseListItem(page, IDC_COMBO_DEVDATA, 0); }, 1, "$PSRF105,0*3F\r\n"},
            {"close", [&] { Open(page); }, 0},
            {"development data on, port closed",
             [&] { ChooseListItem(page, IDC_COMBO_DEVDATA, 1); }, 0},
            {"an open that fails",
             [&] {
                 ChooseListItem(page, IDC_COMBO_PORT, 7);
                 Open(page);
             },
             0},
            {"development data off, the write fails",
             [&] { ChooseListItem(page, IDC_COMBO_DEVDATA, 0); }, 0},
        };
        for (const Step& step : steps) {
            const int before = GetMessageBeepCount(kSimpleBeep);
            step.act();
            EXPECT_EQ(GetMessageBeepCount(kSimpleBeep) - before, step.beeps) << step.legend;
            if (theApp.m_bPortOpen == 1) { // read before a close purges it
                EXPECT_EQ(m_peer.Read(300, "\r\n"), step.written) << step.legend;
            }
        }
        // In step order: two choices made with the port closed, the open that fails, and the write
        // after it. Of the steps without a beep, closing is the one that raises no message.
        EXPECT_EQ(ShownMessages(), (std::vector<std::string>{"Please open COM port first..",
                                                             "Please open COM port first..",
                                                             "Open COM port failed..",
                                                             "Failed to send NMEA command.."}));
        ChooseListItem(page, IDC_COMBO_PORT, 4);
    });
}

TEST_F(GpsLink, OpeningClearsTheConsoleOfTheLastConnection) {
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        Open(page);
        m_peer.Write("$GPTXT,from the last connection\r\n");
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("last connection") !=
                   std::string::npos;
        }));
        Open(page); // closes, keeping the console
        EXPECT_NE(ConsoleShown(page, IDC_EDIT_CONSOLE).find("last connection"), std::string::npos);
        Open(page);
        EXPECT_EQ(ConsoleShown(page, IDC_EDIT_CONSOLE), "");
        // Both the control and the page's own string must be empty. The check for the old text is
        // repeated below once a new line has come, so that the next update cannot bring it back.
        EXPECT_TRUE(page->m_strConsole.IsEmpty());
        m_peer.Write("$GPTXT,new\r\n");
        ASSERT_TRUE(WaitUntil(
            [&] { return ConsoleShown(page, IDC_EDIT_CONSOLE).find("new") != std::string::npos; }));
        EXPECT_EQ(ConsoleShown(page, IDC_EDIT_CONSOLE).find("last connection"), std::string::npos);
        Open(page);
    });
}
