/*
 * A view that the framework can create at run time and that paints nothing: OnDraw is empty, and
 * window creation is the base class's.
 */
#include "app/CFixoraView.h"

IMPLEMENT_DYNCREATE(CFixoraView, CView)

CFixoraView::~CFixoraView() = default;

const AFX_MSGMAP* CFixoraView::GetThisMessageMap() {
    static const AFX_MSGMAP map(CView::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CFixoraView::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CFixoraView::PreCreateWindow(CREATESTRUCT& cs) {
    return CView::PreCreateWindow(cs);
}

void CFixoraView::OnDraw(CDC*) {}
