/*
 * Makes a view's window as a child of its frame's window, leaving the drawing to the derived
 * class's OnDraw.
 */
#include "CView.h"

#include "NativeWindow.h"
#include "PageWidget.h"
#include "UiThread.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

const AFX_MSGMAP* CView::GetThisMessageMap() {
    static const AFX_MSGMAP map(CWnd::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CView::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CView::CreateViewWindow(CWnd* frame) {
    CREATESTRUCT cs;
    cs.style = WS_CHILD | WS_VISIBLE;
    // A derived class can refuse the window here, before anything has been made.
    if (!PreCreateWindow(cs))
        return FALSE;
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        HWND f = frame ? frame->GetSafeHwnd() : nullptr;
        // The frame must already have its window, so LoadFrame comes before this call.
        if (!f)
            return;
        auto* w = new PageWidget(f->Widget());
        Attach(new NativeWindow(w, AFX_IDW_PANE_FIRST));
        ok = TRUE;
    });
    return ok;
}
