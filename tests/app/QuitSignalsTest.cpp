// A quit signal while message boxes are up: the real boxes (no test sink), one inside another,
// are closed, the code under them runs on to its end, and no box is shown after it.
#include "support/TestEnv.h"

#include "platform/CPropertySheet.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

namespace {
int g_quits = 0;
}

TEST(QuitSignals, ATermWithBoxesOpenClosesThemAllAndShowsNoMore) {
    QuitSignals::Install([] { ++g_quits; });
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
    QuitSignals::Install([] { ++g_quits; }); // with no sheet, the action finds nothing to end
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
    EXPECT_EQ(g_quits, 1);
    ReopenMessageBoxes();
}
