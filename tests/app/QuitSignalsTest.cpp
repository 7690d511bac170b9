// A quit signal while message boxes or a drop-down are up: the real boxes (no test sink), one
// inside another, are closed, the code under them runs on to its end, and no box is shown after
// it; the soft key's drop-down closes, and nothing chosen in it is carried out.
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"

#include "platform/CPropertySheet.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/SheetDialog.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

namespace {
int g_quits = 0;

// As the program's own: the quit ends the running sheet. Installed once for every test here.
void OnQuit() {
    ++g_quits;
    if (CPropertySheet* sheet = CPropertySheet::RunningModal())
        sheet->EndDialog(IDCANCEL);
}
} // namespace

TEST(QuitSignals, ATermWithBoxesOpenClosesThemAllAndShowsNoMore) {
    QuitSignals::Install(&OnQuit);
    SetMessageBoxSink({}); // real boxes
    bool guardFired = false;
    int innerReturned = 0;
    // A hang guard: closes whatever box is still up after a while, and says so.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        while (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    guard.start(10000);
    // The first box's loop shows a second box, whose loop hears the signal.
    QTimer::singleShot(50, [&] {
        QTimer::singleShot(50, [] { raise(SIGTERM); });
        AfxMessageBox(L"Inner box..", MB_OK);
        ++innerReturned;
    });
    AfxMessageBox(L"Outer box..", MB_OK);
    EXPECT_FALSE(guardFired) << "the boxes stayed open after the signal";
    EXPECT_EQ(innerReturned, 1);
    EXPECT_EQ(g_quits, 1);
    EXPECT_TRUE(MessageBoxesClosed());
    // Once quitting, a box asked for returns at once, unshown (shown, it would wait for the
    // guard).
    EXPECT_EQ(AfxMessageBox(L"After the quit..", MB_OK), IDOK);
    EXPECT_FALSE(guardFired) << "a box was shown after the quit";
    ReopenMessageBoxes();
    InstallRecordingMessageSink();
}

TEST(QuitSignals, ATermHeardBeforeAnySheetRunsEndsTheSheetAtOnce) {
    QuitSignals::Install(&OnQuit); // with no sheet, the action finds nothing to end
    const int quitsBefore = g_quits;
    raise(SIGTERM);
    ASSERT_TRUE(WaitUntil([] { return QuitSignals::Requested(); }, 10000));
    CPropertySheet sheet(0u);
    bool guardFired = false;
    QTimer::singleShot(10000, [&] {
        guardFired = true;
        sheet.EndDialog(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_FALSE(guardFired) << "the sheet ran although the quit had come";
    EXPECT_EQ(g_quits, quitsBefore + 1);
    ReopenMessageBoxes();
}

TEST(QuitSignals, ATermWithTheMenuKeysDropDownOpenClosesItAndSendsNothingChosenInIt) {
    QuitSignals::Install(&OnQuit);
    PtyPeer peer;
    peer.MapAs("COM4:");
    const int quitsBefore = g_quits;
    bool menuUpAfterQuit = false;
    bool sheetEndedBeforeBody = false;
    RunMainSheet([&](CMainSheet& sheet) {
        ClickControl(sheet.m_pSetting, IDC_BUTTON_OPEN);
        ASSERT_EQ(peer.Read(2000, "\r\n"), "$PSRF105,0*3F\r\n");
        auto* menuKey = sheet.Dialog()->SoftKeyBar()->findChild<QToolButton*>(
            QStringLiteral("SoftKey%1").arg(ID_MENU_MENU));
        ASSERT_NE(menuKey, nullptr);
        QMenu* menu = menuKey->menu();
        QAction* coldStart = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Cold Start"))
                coldStart = a;
        ASSERT_NE(coldStart, nullptr);
        // The signal comes while the drop-down's loop runs; a moment later the user, who still
        // sees it, chooses Cold Start. A hang guard closes a menu that stays up for good.
        QTimer::singleShot(100, [] { raise(SIGTERM); });
        QTimer::singleShot(600, menu, [&] {
            if (menu->isVisible()) {
                menuUpAfterQuit = true;
                coldStart->trigger();
            }
        });
        QTimer::singleShot(10000, menu, [menu] { menu->close(); });
        menuKey->showMenu(); // returns once the drop-down is closed
        // A command on its way when the menu closed is dropped too.
        coldStart->trigger();
        sheetEndedBeforeBody = !sheet.Dialog()->isVisible();
    });
    EXPECT_FALSE(menuUpAfterQuit) << "the drop-down stayed up after the signal";
    EXPECT_TRUE(sheetEndedBeforeBody) << "the sheet did not end";
    EXPECT_EQ(g_quits, quitsBefore + 1);
    EXPECT_EQ(theApp.m_bPortOpen, 0);
    EXPECT_EQ(peer.Read(500), "") << "a restart was sent after the quit";
    ReopenMessageBoxes();
}
