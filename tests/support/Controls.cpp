/*
 * Finds a control by its id on a page's native window and drives or reads the Qt widget behind it.
 * Widget() does the lookup, always from inside UiThread::Invoke, since Qt widgets belong to the
 * GUI thread. A missing control fails the test when it is clicked or chosen from, while the two
 * yes-or-no queries read it as false.
 */
#include "support/Controls.h"

#include "platform/NativeEdit.h"
#include "platform/NativeWindow.h"
#include "platform/UiThread.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {
QWidget* Widget(CWnd* page, int id) {
    HWND h = page->GetSafeHwnd();
    HWND c = h ? h->FindChild(id) : nullptr;
    return c ? c->Widget() : nullptr;
}
} // namespace

void ClickControl(CWnd* page, int id) {
    UiThread::Invoke([&] {
        auto* b = qobject_cast<QAbstractButton*>(Widget(page, id));
        // A failed assertion returns from this lambda only: the failure is recorded and the caller
        // goes on.
        ASSERT_NE(b, nullptr) << "no button " << id;
        b->click();
    });
}

void ChooseListItem(CWnd* page, int id, int index) {
    UiThread::Invoke([&] {
        auto* c = qobject_cast<QComboBox*>(Widget(page, id));
        ASSERT_NE(c, nullptr) << "no list " << id;
        c->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which Qt keeps for a user's own choice, so it
        // is emitted by hand.
        emit c->activated(index);
    });
}

std::string ControlText(CWnd* page, int id) {
    CString t;
    page->GetDlgItemText(id, t);
    return t.ToUtf8();
}

bool ControlEnabled(CWnd* page, int id) {
    bool r = false;
    UiThread::Invoke([&] {
        if (QWidget* w = Widget(page, id))
            r = w->isEnabled();
    });
    return r;
}

bool ControlChecked(CWnd* page, int id) {
    bool r = false;
    UiThread::Invoke([&] {
        if (auto* b = qobject_cast<QAbstractButton*>(Widget(page, id)))
            r = b->isChecked();
    });
    return r;
}

std::string ConsoleShown(CWnd* page, int id) {
    UiThread::ProcessPending();
    std::string r;
    UiThread::Invoke([&] {
        if (auto* e = qobject_cast<QPlainTextEdit*>(Widget(page, id))) {
            // A hidden console catches up only when its widget's text is asked for.
            if (auto* edit = dynamic_cast<NativeEdit*>(NativeWindow::FromWidget(e)))
                edit->SyncWidget();
            r = e->toPlainText().toStdString();
        }
    });
    return r;
}
