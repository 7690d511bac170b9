// What a user does while a flood runs — the port closed and opened, logging switched off and
// on, every tab looked at — must not stall either thread, tear or reorder a logged line, or
// leave a thread, handle or drawing object behind.
#include "load/LoadFixture.h"
#include "load/LoadScale.h"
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

#include <algorithm>

class FloodChurn : public LoadFixture {};

TEST_F(FloodChurn, OpenCloseLogAndTabsDuringAFloodKeepEveryLogWholeAndLeaveNothingBehind) {
    // One user action every 120 ms, for half the flood time.
    const int actions = LoadSeconds() * 1000 / 2 / 120;
    const std::string sent = m_dir + "/sent.nmea";
    SimulatedReceiver receiver(
        {"--seed", "9", "--flood", std::to_string(kFloodBaud), "--write-log", sent});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    Watchdog watchdog(LoadSeconds() + 60, "the churn test");

    // Each time a log may rightly skip sent lines: logging switched on again, or the port
    // opened again while logging is on (what was in flight at the close is purged).
    int logOns = 0, reopens = 0;
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ClickControl(page, IDC_CHECK_LOG);
        ++logOns;
        for (int i = 0; i < actions; ++i) {
            Pump(120);
            const bool logging = page->m_bLogging == 1;
            const bool open = theApp.m_bPortOpen == 1;
            switch (i % 7) {
            case 0:
            case 3:
                ClickControl(page, IDC_CHECK_LOG);
                logOns += !logging;
                break;
            case 1:
            case 5:
                ClickControl(page, IDC_BUTTON_OPEN);
                reopens += logging && !open;
                break;
            default:
                SelectTab(sheet, (i / 7 + i) % 4);
                break;
            }
            ASSERT_TRUE(ShownMessages().empty()) << ShownMessages()[0];
        }
        if (theApp.m_bPortOpen != 1)
            ClickControl(page, IDC_BUTTON_OPEN);
        SelectTab(sheet, 0);
        Pump(300);
        EXPECT_FALSE(ConsoleShown(page, IDC_EDIT_CONSOLE).empty());
        ClickControl(page, IDC_BUTTON_OPEN);
        if (page->m_bLogging == 1)
            ClickControl(page, IDC_CHECK_LOG);
    });
    receiver.Stop();
    ExpectNothingLeftBehind();
    EXPECT_TRUE(ShownMessages().empty());

    const SentStream stream(ReadAll(sent));
    SentStream::Cursor cursor;
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    for (const auto& [name, content] : logs) {
        EXPECT_EQ(name.rfind("QYM_GPS_", 0), 0u) << name;
        const std::string problem = stream.Follow(content, cursor);
        ASSERT_TRUE(problem.empty()) << name << ": " << problem;
    }
    // The receiver greets each new listener with its version sentence, so a break there is
    // most likely a port opened again, and any other break logging switched on again. (When
    // the receiver is slow to see the new listener, logging may come on before its greeting.)
    const auto greetings = std::count_if(cursor.breaks.begin(), cursor.breaks.end(), [&](size_t i) {
        return stream.Line(i).rfind("$PFTXTQYM", 0) == 0;
    });
    const auto breaks = static_cast<long>(cursor.breaks.size());
    RecordProperty("logged",
                   std::to_string(cursor.logged) + " lines of " + std::to_string(stream.Lines()) +
                       " sent; breaks: " + std::to_string(breaks - greetings) + " elsewhere, " +
                       std::to_string(greetings) + " at a greeting, for " + std::to_string(logOns) +
                       " log-ons and " + std::to_string(reopens) + " reopens");
    EXPECT_GT(cursor.logged, 1000u);
    // A line lost anywhere else would break the run of sent lines once more.
    EXPECT_LE(breaks, logOns + reopens) << "lines lost while logging was on";
}
