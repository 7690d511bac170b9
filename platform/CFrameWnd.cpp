/*
 * Builds a frame's widget on the UI thread, runs WM_CREATE through the window procedure, and
 * tracks visibility as a flag alone.
 */
#include "CFrameWnd.h"

#include "NativeWindow.h"
#include "PageWidget.h"
#include "UiThread.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

const AFX_MSGMAP* CFrameWnd::GetThisMessageMap() {
    static const AFX_MSGMAP map(CWnd::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CFrameWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId) {
    CREATESTRUCT cs;
    cs.id = resourceId;
    if (!PreCreateWindow(cs))
        return FALSE;
    BOOL ok = FALSE;
    // The lambda uses cs and ok by reference, so it has to finish before LoadFrame returns.
    UiThread::Invoke([&] {
        auto* w = new PageWidget();
        w->setAttribute(Qt::WA_DontShowOnScreen);
        Attach(new NativeWindow(w, -1));
        LRESULT r = WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
        // An answer of -1 refuses creation: the handle is cleared and ok stays FALSE.
        if (r == -1) {
            delete w;
            m_hWnd.store(nullptr);
            return;
        }
        ok = TRUE;
    });
    return ok;
}

BOOL CFrameWnd::ShowWindow(int cmd) {
    // Returns the state before the call: SW_HIDE after a show gives TRUE, a second SW_HIDE FALSE.
    bool was = m_bShown.exchange(cmd != SW_HIDE);
    return was ? TRUE : FALSE;
}
