/*
 * Declares the frame that the document template creates at run time; the command bar is a member,
 * so it lives as long as the frame object.
 */
#pragma once
#include "platform/CCommandBar.h"
#include "platform/CFrameWnd.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    int OnCreate(LPCREATESTRUCT cs) override;

    CCommandBar m_wndCommandBar;
};
