#pragma once
// The twelve texts of the Information page, in the order of its controls 1007 to 1018: what
// the decoders write and CInformation::UpdateFields shows. A value type of its own, so that a
// decoder can be given the texts without a page, as fixora-decode gives them.
#include "platform/CString.h"

struct InformationTexts {
    CString m_strLatitude;
    CString m_strLongitude;
    CString m_strAltitude;
    CString m_strUtcTime;
    CString m_strSpeed;
    CString m_strCourse;
    CString m_strDate;
    CString m_strFixMode;
    CString m_strPdop;
    CString m_strHdop;
    CString m_strVdop;
    CString m_strVersion;
};
