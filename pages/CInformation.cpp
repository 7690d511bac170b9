#include "pages/CInformation.h"

#include "res/resource.h"

#include "platform/UiThread.h"

IMPLEMENT_DYNAMIC(CInformation, CPropertyPage)

CInformation::CInformation() : CPropertyPage(IDD_INFORMATION) {}

CInformation::~CInformation() = default;

const AFX_MSGMAP* CInformation::GetThisMessageMap() {
    static const AFX_MSGMAP map(CPropertyPage::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CInformation::GetMessageMap() const {
    return GetThisMessageMap();
}

void CInformation::UpdateFields() {
    const CString* const texts[kFields] = {
        &m_strLatitude, &m_strLongitude, &m_strAltitude, &m_strUtcTime, &m_strSpeed, &m_strCourse,
        &m_strDate,     &m_strFixMode,   &m_strPdop,     &m_strHdop,    &m_strVdop,  &m_strVersion};
    // A window made anew shows its template's texts: every control is written again.
    HWND window = GetSafeHwnd();
    const bool sameWindow = window != nullptr && window == m_shownWindow;
    bool changes[kFields] = {};
    bool any = false;
    for (int i = 0; i < kFields; ++i) {
        changes[i] = !sameWindow || m_shown[i] != *texts[i];
        any = any || changes[i];
    }
    if (!any)
        return;
    // One trip to the UI thread for all that changed, in order: the reader waits once per
    // refresh.
    BOOL written = FALSE;
    UiThread::Invoke([&] {
        for (int i = 0; i < kFields; ++i) {
            if (changes[i] && SetDlgItemText(IDC_STATIC_LATITUDE + i, *texts[i]))
                written = TRUE;
        }
    });
    if (!written) // no window (or no controls) yet: nothing is known to be shown
        return;
    for (int i = 0; i < kFields; ++i)
        m_shown[i] = *texts[i];
    m_shownWindow = window;
}
