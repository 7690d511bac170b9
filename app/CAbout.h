#pragma once
#include "platform/CPropertyPage.h"

// The About page: the logo, the name and the version, all from its dialog template.
class CAbout : public CPropertyPage {
    DECLARE_DYNAMIC(CAbout)
public:
    CAbout();
    ~CAbout() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
};
