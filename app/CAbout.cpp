/*
 * A property page made from the IDD_ABOUT template; its message map adds no entries and only
 * chains to the base page's.
 */
#include "app/CAbout.h"

#include "res/resource.h"

IMPLEMENT_DYNAMIC(CAbout, CPropertyPage)

CAbout::CAbout() : CPropertyPage(IDD_ABOUT) {}

CAbout::~CAbout() = default;

const AFX_MSGMAP* CAbout::GetThisMessageMap() {
    static const AFX_MSGMAP map(CPropertyPage::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CAbout::GetMessageMap() const {
    return GetThisMessageMap();
}
