// The application shell: start-up, the four-tab sheet, its templates, the soft keys and the
// tear-down.
#include "app/CAbout.h"
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/SheetHarness.h"

#include "platform/FixoraConfig.h"
#include "platform/GdiApi.h"
#include "platform/NativeWindow.h"
#include "platform/SheetDialog.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Counts direct children only, so the inner widgets of a compound control do not add to the
// number. The widgets are read on the UI thread. A page without a window gives 0, so select its
// tab before counting.
int ChildCount(CWnd* page) {
    int n = 0;
    UiThread::Invoke([&] {
        if (HWND h = page->GetSafeHwnd())
            n = static_cast<int>(
                h->Widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    });
    return n;
}

} // namespace

// The count is asserted before the pages are fetched by index, and likewise for the tabs, so a
// shorter sheet fails here and not on a missing entry.
TEST(MainSheet, ShowsFourTabsInOrderWithSettingsFirst) {
    RunMainSheet([](CMainSheet& sheet) {
        ASSERT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetPage(0), sheet.m_pSetting);
        EXPECT_EQ(sheet.GetPage(1), sheet.m_pInformation);
        EXPECT_EQ(sheet.GetPage(2), sheet.m_pSatellite);
        EXPECT_EQ(sheet.GetPage(3), sheet.m_pAbout);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        QTabBar* tabs = sheet.Dialog()->Tabs();
        ASSERT_EQ(tabs->count(), 4);
        const char* captions[] = {"Settings", "Information", "Satellite", "About"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
        EXPECT_EQ(sheet.Dialog()->windowTitle().toStdString(), "Fixora");
        // Pages other than the first get their windows only when their tab is shown.
        EXPECT_NE(sheet.m_pSetting->GetSafeHwnd(), nullptr);
        EXPECT_EQ(sheet.m_pInformation->GetSafeHwnd(), nullptr);
        SelectTab(sheet, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_NE(sheet.m_pInformation->GetSafeHwnd(), nullptr);
    });
}

TEST(MainSheet, PagesShowTheirTemplates) {
    RunMainSheet([](CMainSheet& sheet) {
        EXPECT_EQ(ChildCount(sheet.m_pSetting), 13);
        EXPECT_EQ(ControlText(sheet.m_pSetting, IDC_BUTTON_OPEN), "Open");
        EXPECT_EQ(ControlText(sheet.m_pSetting, IDC_STATIC_ELAPSED), "00:00:00");
        EXPECT_EQ(ControlText(sheet.m_pSetting, IDC_CHECK_REPEAT), "Repeat:");

        SelectTab(sheet, 1);
        EXPECT_EQ(ChildCount(sheet.m_pInformation), 27);
        const char* initial[] = {"N000\u00B000'00.00\"",
                                 "E000\u00B000'00.00\"",
                                 "0M",
                                 "00:00:00",
                                 "0 km/h",
                                 "0\u00B0",
                                 "00/00/00",
                                 "N/A",
                                 "0.0",
                                 "0.0",
                                 "0.0",
                                 "Unknown"};
        // Relies on the twelve fields having consecutive numbers from IDC_STATIC_LATITUDE on: i =
        // 3 is the one that reads 00:00:00 and i = 11 the one that reads Unknown. Renumbering one
        // in resource.h breaks this loop.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(ControlText(sheet.m_pInformation, IDC_STATIC_LATITUDE + i), initial[i]) << i;

        SelectTab(sheet, 2);
        EXPECT_EQ(ChildCount(sheet.m_pSatellite), 0);

        SelectTab(sheet, 3);
        EXPECT_EQ(ChildCount(sheet.m_pAbout), 3);
        UiThread::Invoke([&] {
            QWidget* about = sheet.m_pAbout->GetSafeHwnd()->Widget();
            QStringList texts;
            QImage logo;
            // The label that carries a picture is taken as the logo, the others as text. If none
            // has one, logo stays a null image of width 0 and the size checks fail.
            for (QLabel* l : about->findChildren<QLabel*>()) {
                if (!l->pixmap().isNull())
                    logo = l->pixmap().toImage();
                else
                    texts << l->text();
            }
            EXPECT_TRUE(texts.contains("Fixora"));
            EXPECT_TRUE(texts.contains("V1.1.1.0"));
            EXPECT_EQ(logo.width(), 137);
            EXPECT_EQ(logo.height(), 76);
        });
    });
}

TEST(MainSheet, PagesAre240PixelsWideAndTwiceThatAt192Dpi) {
    for (auto [dpi, width] : {std::pair{96u, 240}, std::pair{192u, 480}}) {
        FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                                  dpi);
        // The scale must be reset between the new value and the making of the sheet, so that the
        // sheet is laid out for this round: 240 * 192 / 96 = 480.
        UiMetrics::ResetScale();
        // Copied under its own name because a C++17 lambda cannot capture a structured binding
        // directly.
        RunMainSheet([width = width](CMainSheet& sheet) {
            RECT rc;
            sheet.m_pSetting->GetClientRect(&rc);
            // A client rectangle starts at 0, so its right edge is the width.
            EXPECT_EQ(rc.right, width);
        });
    }
    // No value takes the override away, and the second reset lets later tests start from the
    // default scale again.
    FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                              std::nullopt);
    UiMetrics::ResetScale();
}

// Both counters cover the whole process, so the test compares with the numbers found at the start
// instead of with zero.
TEST(MainSheet, TearDownDeletesThePagesAndTheirDrawingObjects) {
    int pagesBefore = CPropertyPage::LiveCount();
    int gdiBefore = GdiLiveObjectCount();
    RunMainSheet([&](CMainSheet& sheet) {
        EXPECT_EQ(CPropertyPage::LiveCount(), pagesBefore + 4);
        SelectTab(sheet, 2); // the Satellite page makes its five drawing objects
        EXPECT_EQ(GdiLiveObjectCount(), gdiBefore + 5);
    });
    // RunMainSheet has torn the sheet down by the time it returns; what is still counted here
    // beyond the starting number was leaked.
    EXPECT_EQ(CPropertyPage::LiveCount(), pagesBefore);
    EXPECT_EQ(GdiLiveObjectCount(), gdiBefore);
}

TEST(MainSheet, ExitSoftKeyClosesTheSheet) {
    // Static so that the hook can reach it without capturing anything.
    static bool guardEnded = false;
    CPropertySheet::SetModalHook([](CPropertySheet* sheet) {
        // A hang guard: if Exit did nothing, the sheet is ended as cancelled after a while,
        // where Exit ends it as accepted.
        QTimer::singleShot(10000, sheet->Dialog(), [sheet] {
            // The timer is bound to the dialog, so Qt drops this call once the dialog is gone and
            // the sheet pointer is not used after its time.
            guardEnded = true;
            sheet->EndDialog(IDCANCEL);
        });
        auto* bar = sheet->Dialog()->SoftKeyBar();
        // A failed assertion leaves only the hook, not the test. The sheet then stays open until
        // the guard, started before it, ends it.
        ASSERT_NE(bar, nullptr);
        // The soft keys are found by object name, "SoftKey" followed by the command number.
        auto* exitKey = bar->findChild<QToolButton*>(QStringLiteral("SoftKey%1").arg(ID_MENU_EXIT));
        ASSERT_NE(exitKey, nullptr);
        EXPECT_EQ(exitKey->text().toStdString(), "Exit");
        auto* menuKey = bar->findChild<QToolButton*>(QStringLiteral("SoftKey%1").arg(ID_MENU_MENU));
        ASSERT_NE(menuKey, nullptr);
        EXPECT_EQ(menuKey->text().toStdString(), "Menu");
        QStringList items;
        for (QAction* a : menuKey->menu()->actions())
            items << a->text();
        EXPECT_EQ(items, (QStringList{"Hot Start", "Warm Start", "Cold Start"}));
        exitKey->click();
    });
    // Built by hand, as the test needs the result of DoModal: IDOK from Exit, IDCANCEL from the
    // guard. The hook has to be in place before that call.
    CMainSheet sheet(IDS_APP_TITLE, nullptr, 0);
    theApp.m_pMainSheet = &sheet;
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // The sheet lives on this stack, so the application must not keep its address after the test.
    theApp.m_pMainSheet = nullptr;
    CPropertySheet::SetModalHook(nullptr);
    EXPECT_FALSE(guardEnded) << "Exit did not end the sheet";
    EXPECT_EQ(sheet.m_pSetting, nullptr); // torn down
}

// InitInstance does not return until the modal sheet has ended, so the state during the run is
// gathered in the hook, stored in statics and checked afterwards.
TEST(StartUp, FrameAndSheetAreTitledFixoraAndStartUpReturnsTrue) {
    static std::string frameTitle;
    static bool frameVisible = false;
    static std::vector<std::string> shownWindows;
    CPropertySheet::SetModalHook([](CPropertySheet* sheet) {
        // What the user sees: one window, the sheet, with the frame behind it unshown.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                shownWindows.push_back(w->windowTitle().toStdString());
        }
        CString t;
        theApp.m_pMainWnd->GetWindowText(t);
        frameTitle = t.ToUtf8();
        frameVisible = static_cast<CFrameWnd*>(theApp.m_pMainWnd)->IsWindowVisible() == TRUE;
        // Being disabled lasts only as long as the sheet; the check after InitInstance expects the
        // frame enabled again.
        EXPECT_FALSE(theApp.m_pMainWnd->IsWindowEnabled()); // behind the modal sheet
        EXPECT_EQ(sheet, theApp.m_pMainSheet);
        // Without this InitInstance would wait for a user.
        sheet->EndDialog(IDOK);
    });
    EXPECT_TRUE(theApp.InitInstance());
    CPropertySheet::SetModalHook(nullptr);
    EXPECT_EQ(frameTitle, "Fixora");
    // The frame reports itself visible through the window call, while the list of widgets on show
    // holds a single entry, the sheet.
    EXPECT_TRUE(frameVisible);
    EXPECT_EQ(shownWindows, std::vector<std::string>{"Fixora"});
    EXPECT_EQ(theApp.m_pMainSheet, nullptr);
    EXPECT_TRUE(theApp.m_pMainWnd->IsWindowEnabled());
    theApp.CloseDocTemplates();
}
