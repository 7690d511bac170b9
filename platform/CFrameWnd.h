#pragma once
// The main frame window. On the handset it lies behind the modal sheet for the whole run; on
// the desktop the sheet's window stands in its place, so the frame's window is made and
// tracked (shown, enabled, titled) but never mapped as a second, empty window.
#include "CWnd.h"

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CWnd::PreCreateWindow(cs); }
    virtual int OnCreate(LPCREATESTRUCT cs);
    // Makes the window and sends it WM_CREATE; FALSE when OnCreate refused.
    virtual BOOL LoadFrame(UINT resourceId);

    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const { return m_bShown.load() ? TRUE : FALSE; }

private:
    std::atomic<bool> m_bShown{false};
};
