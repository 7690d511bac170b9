// Renders each tab of the sheet at scale 1 and 2 into PNG files when FIXORA_SCREENSHOT_DIR is
// set (the README's pictures are made this way); otherwise checks only that grabbing works.
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "res/resource.h"

#include "platform/FixoraConfig.h"
#include "platform/SheetDialog.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

TEST(Screenshots, EveryTabRendersAtBothScales) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    const char* names[] = {"settings", "information", "satellite", "about"};
    for (int scale : {1, 2}) {
        FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                                  scale == 2 ? 192u : 96u);
        UiMetrics::ResetScale();
        RunMainSheet([&](CMainSheet& sheet) {
            for (int tab = 0; tab < 4; ++tab) {
                SelectTab(sheet, tab);
                UiThread::ProcessPending();
                QPixmap shot = sheet.Dialog()->grab();
                EXPECT_EQ(shot.width(), 240 * scale);
                if (dir && tab != 2) // the Satellite page's own test draws it with a live sky
                    shot.save(
                        QDir(QString::fromLocal8Bit(dir))
                            .filePath(QStringLiteral("%1-scale%2.png").arg(names[tab]).arg(scale)));
            }
        });
    }
    FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                              std::nullopt);
    UiMetrics::ResetScale();
}

// The Settings and Information pages as a user sees them with a receiver running: the console
// following its output, the position decoded.
TEST(Screenshots, SettingsAndInformationWithALiveReceiver) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    ClearMessages();
    SimulatedReceiver receiver({"--seed", "5", "--time-scale", "20"});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_TRUE(WaitUntil([&] { return page->m_editConsole.GetLineCount() >= 20; }, 20000));
        ASSERT_TRUE(
            WaitUntil([&] { return sheet.m_pInformation->m_strFixMode.ToUtf8() == "3D"; }, 20000));
        const char* names[] = {"settings", "information"};
        for (int tab = 0; tab < 2; ++tab) {
            SelectTab(sheet, tab);
            // A refresh or two after the tab is shown.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            UiThread::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
            QPixmap shot = sheet.Dialog()->grab();
            EXPECT_EQ(shot.width(), 240);
            if (dir)
                shot.save(QDir(QString::fromLocal8Bit(dir))
                              .filePath(QStringLiteral("%1-live-scale1.png").arg(names[tab])));
        }
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    EXPECT_TRUE(ShownMessages().empty());
}
