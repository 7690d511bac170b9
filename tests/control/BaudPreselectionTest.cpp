// fixora --baud preselects its speed in the Settings page's Baudrate list; without it the
// list starts on the handset's 57600.
#include "control/CSetting.h"
#include "support/SheetHarness.h"

#include "app/FixoraOptions.h"
#include "control/BaudPreselection.h"

#include <gtest/gtest.h>

TEST(BaudPreselectionTest, TheChosenSpeedIsSelectedAtStart) {
    for (int baud : {0, 4800, 115200}) {
        BaudPreselection::Set(FixoraOptions::BaudListIndex(baud));
        CString selected;
        RunMainSheet([&](CMainSheet& sheet) {
            CSetting* page = sheet.m_pSetting;
            page->m_cbBaudRate.GetLBText(page->m_cbBaudRate.GetCurSel(), selected);
        });
        EXPECT_EQ(selected.ToUtf8(), baud == 0 ? "57600" : std::to_string(baud));
    }
    BaudPreselection::Set(-1);
}
