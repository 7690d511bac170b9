/*
 * Builds a property page's window from its dialog template and finds its tab caption. The sheet
 * calls CreatePageWindow when the page is first activated; the page object exists before that
 * without a handle.
 */
#include "CPropertyPage.h"

#include "DialogBuilder.h"
#include "NativeWindow.h"
#include "PageWidget.h"

#include "Resources.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CWnd)

std::atomic<int> CPropertyPage::s_live{0};

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : m_nIDTemplate(templateId), m_nIDCaption(captionId) {
    ++s_live;
}

CPropertyPage::~CPropertyPage() {
    --s_live;
}

const AFX_MSGMAP* CPropertyPage::GetThisMessageMap() {
    static const AFX_MSGMAP map(CWnd::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CPropertyPage::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// The caption resource wins; without an id, or when that string is not found, the template's own
// caption serves, and failing that an empty text.
CString CPropertyPage::GetCaption() const {
    if (m_nIDCaption)
        if (const wchar_t* s = ResLoadString(m_nIDCaption))
            return CString(s);
    const DialogTemplate* tpl = ResFindDialog(m_nIDTemplate);
    return tpl ? CString(tpl->caption) : CString();
}

bool CPropertyPage::CreatePageWindow(QWidget* parent) {
    // A second call keeps the existing window and does not run OnInitDialog again.
    if (GetSafeHwnd())
        return true;
    const DialogTemplate* tpl = ResFindDialog(m_nIDTemplate);
    if (!tpl)
        return false;
    auto* w = new PageWidget(parent);
    if (HasHandler(WM_PAINT))
        w->setAttribute(Qt::WA_OpaquePaintEvent); // the page paints every pixel itself
    DialogBuilder::Build(w, *tpl);
    auto* n = new NativeWindow(w, -1);
    // The handle must be attached before OnInitDialog, because UpdateData gives up while there is
    // none.
    Attach(n);
    OnInitDialog();
    return true;
}
