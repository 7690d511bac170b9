/*
 * Declares a view that can be created at run time, as the document template needs: it is given
 * only runtime class information.
 */
#pragma once
#include "platform/CView.h"

// The framework's empty view behind the sheet.
class CFixoraView : public CView {
    DECLARE_DYNCREATE(CFixoraView)
public:
    CFixoraView() = default;
    ~CFixoraView() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* dc) override;
};
