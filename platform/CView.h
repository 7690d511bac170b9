#pragma once
#include "CWnd.h"

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CWnd::PreCreateWindow(cs); }
    virtual void OnDraw(CDC* dc) = 0;
    // Layer use: makes the view's window inside its frame.
    BOOL CreateViewWindow(CWnd* frame);
};
