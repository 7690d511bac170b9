/*
 * Creates the main window and, once the base class has made it, adds a command bar and the shell's
 * frame set-up. Both steps hang on OnCreate, reached through the message map.
 */
#include "app/CMainFrame.h"

#include "platform/ShellApi.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::~CMainFrame() = default;

const AFX_MSGMAP* CMainFrame::GetThisMessageMap() {
    static const AFX_MSGMAP map(CFrameWnd::GetThisMessageMap(),
                                {
                                    ON_WM_CREATE(&CMainFrame::OnCreate),
                                });
    return &map;
}

const AFX_MSGMAP* CMainFrame::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    // The bar is a child of this window, so nothing more is built when the base fails; -1 passes
    // that failure on.
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_wndCommandBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR);
    SHFrameSetup(GetSafeHwnd(), 2);
    return 0;
}
