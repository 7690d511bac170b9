// A line over 1 MiB goes to the output log in pieces as it comes. Switching logging off and on
// during such a line must still leave each log whole lines only: the first log ends the line
// at once with CR LF, and the second starts at the next line.
#include "load/LoadFixture.h"

#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/TimeApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LongLineLog : public LoadFixture {};

TEST_F(LongLineLog, SwitchingLogsDuringAStreamedLineLeavesEachLogWholeLines) {
    std::string longLine;
    for (int i = 0; longLine.size() < 3u << 20; ++i)
        longLine += "$GPGSV," + std::to_string(i) + ",";
    const size_t half = longLine.size() / 2;
    SYSTEMTIME first{};
    first.wYear = 2026;
    first.wMonth = 12;
    first.wDay = 24;
    first.wHour = 1;
    SYSTEMTIME second = first;
    second.wSecond = 1; // a log of its own, not the first one continued
    PtyPeer peer;
    peer.MapAs("COM4:");
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        peer.Read(2000, "\r\n");
        SetTestSystemTime(first);
        ClickControl(page, IDC_CHECK_LOG);
        ASSERT_EQ(page->m_bLogging, 1);
        const std::string firstPath = m_docs + "/" + Logs().at(0).first;
        peer.Write("$GPGGA,before\r\n" + longLine.substr(0, half));
        // Past 1 MiB the line's first piece is in the first log.
        ASSERT_TRUE(
            WaitUntil([&] { return std::filesystem::file_size(firstPath) > 1u << 20; }, 20000));
        ClickControl(page, IDC_CHECK_LOG); // off during the line
        SetTestSystemTime(second);
        ClickControl(page, IDC_CHECK_LOG); // on again, still during it
        ASSERT_EQ(page->m_bLogging, 1);
        peer.Write(longLine.substr(half) + "\r\n$GPRMC,after\r\n");
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto logs = Logs();
                return logs.size() == 2 && logs[1].second.ends_with("$GPRMC,after\r\n");
            },
            20000));
        ClickControl(page, IDC_CHECK_LOG);
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    ClearTestSystemTime();
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    // The first log: the line before, then as much of the long line as had come, ended.
    const std::string& start = logs[0].second;
    const std::string before = "$GPGGA,before\r\n";
    ASSERT_TRUE(start.starts_with(before));
    ASSERT_TRUE(start.ends_with("\r\n"));
    const std::string piece = start.substr(before.size(), start.size() - before.size() - 2);
    EXPECT_GE(piece.size(), 1u << 20);
    EXPECT_TRUE(longLine.starts_with(piece)) << "the first log does not hold the line's start";
    EXPECT_EQ(piece.find("\r\n"), std::string::npos);
    // The second log: nothing of the line it came in on.
    EXPECT_EQ(logs[1].second, "$GPRMC,after\r\n");
    ExpectNothingLeftBehind();
}
