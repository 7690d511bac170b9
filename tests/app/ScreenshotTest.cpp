// Renders each tab of the sheet at scale 1 and 2 into PNG files when FIXORA_SCREENSHOT_DIR is
// set (the README's pictures are made this way); otherwise checks only that grabbing works.
#include "support/SheetHarness.h"

#include "platform/FixoraConfig.h"
#include "platform/SheetDialog.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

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
