/*
 * Creates an empty child widget on the UI thread and attaches it as the bar's window.
 */
#include "CCommandBar.h"

#include "NativeWindow.h"
#include "UiThread.h"

BOOL CCommandBar::Create(CWnd* parent, DWORD style, UINT id) {
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        HWND p = parent ? parent->GetSafeHwnd() : nullptr;
        // A second Create on an attached bar returns FALSE.
        if (!p || GetSafeHwnd())
            return;
        auto* w = new QWidget(p->Widget());
        w->setVisible((style & WS_VISIBLE) != 0);
        Attach(new NativeWindow(w, static_cast<int>(id)));
        ok = TRUE;
    });
    return ok;
}
