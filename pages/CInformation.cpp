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
    const CString* const texts[] = {&m_strLatitude, &m_strLongitude, &m_strAltitude, &m_strUtcTime,
                                    &m_strSpeed,    &m_strCourse,    &m_strDate,     &m_strFixMode,
                                    &m_strPdop,     &m_strHdop,      &m_strVdop,     &m_strVersion};
    // One trip to the UI thread for all twelve, in order: the reader waits once per refresh.
    UiThread::Invoke([&] {
        int id = IDC_STATIC_LATITUDE;
        for (const CString* text : texts)
            SetDlgItemText(id++, *text);
    });
}
