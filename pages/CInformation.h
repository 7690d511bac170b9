#pragma once
// The Information page: the decoded position, time, speed, course, date, fix mode, DOP values
// and receiver version as twelve texts. The parser writes the texts and calls UpdateFields,
// both on the reader thread; nothing else reads or writes them while a port is open.
#include "nmea/InformationTexts.h"
#include "platform/CPropertyPage.h"

class CInformation : public CPropertyPage, public InformationTexts {
    DECLARE_DYNAMIC(CInformation)
public:
    CInformation();
    ~CInformation() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    // Copies the twelve texts into their controls, 1007 to 1018 in order; a control that
    // already shows its text is left alone, and when all do the UI thread is not asked at all.
    void UpdateFields();

private:
    static constexpr int kFields = 12;
    // What the controls of m_shownWindow were last given; reader thread only, as the texts.
    CString m_shown[kFields];
    HWND m_shownWindow = nullptr;
};
