/*
 * Builds the four pages, owns them until DestroyWindow, and turns the soft-key menu into actions
 * on them. The constructor adds the pages and restarts the parser's sentence gate, and
 * OnInitDialog puts up the menu bar. The three start commands all pass through StartFromMenu,
 * which works the Settings page's own controls. The open port is shared through theApp, so
 * DestroyWindow closes that too.
 */
#include "app/CMainSheet.h"

#include "app/CAbout.h"
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"

#include "platform/FileApi.h"
#include "platform/ShellApi.h"

IMPLEMENT_DYNAMIC(CMainSheet, CPropertySheet)

CMainSheet::CMainSheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage) {
    m_pSetting = new CSetting;
    m_pInformation = new CInformation;
    m_pSatellite = new CSatellite;
    m_pAbout = new CAbout;
    // The order of these calls sets the tab order, so the selectPage of 0 that InitInstance passes
    // means Settings.
    AddPage(m_pSetting);
    AddPage(m_pInformation);
    AddPage(m_pSatellite);
    AddPage(m_pAbout);
    // The Satellite page's layout was just taken from the talkers setting; the parser starts
    // from the same.
    theApp.RestartSentenceGate();
}

// The pages are not deleted here but in DestroyWindow, which also sets their pointers to null.
CMainSheet::~CMainSheet() = default;

const AFX_MSGMAP* CMainSheet::GetThisMessageMap() {
    static const AFX_MSGMAP map(CPropertySheet::GetThisMessageMap(),
                                {
                                    ON_COMMAND(ID_MENU_EXIT, &CMainSheet::OnMenuExit),
                                    ON_COMMAND(ID_MENU_HOTSTART, &CMainSheet::OnMenuHotStart),
                                    ON_COMMAND(ID_MENU_WARMSTART, &CMainSheet::OnMenuWarmStart),
                                    ON_COMMAND(ID_MENU_COLDSTART, &CMainSheet::OnMenuColdStart),
                                });
    return &map;
}

const AFX_MSGMAP* CMainSheet::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CMainSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    SHMENUBARINFO mbi{};
    mbi.cbSize = sizeof(mbi);
    // The menu bar is attached to the frame window and not to this sheet; without a main window
    // the parent is null.
    mbi.hwndParent = theApp.m_pMainWnd ? theApp.m_pMainWnd->GetSafeHwnd() : nullptr;
    mbi.dwFlags = 0;
    mbi.nToolBarId = IDR_MENUBAR;
    mbi.hInstRes = AfxGetResourceHandle();
    SHCreateMenuBar(&mbi);
    return result;
}

BOOL CMainSheet::DestroyWindow() {
    BOOL result = CPropertySheet::DestroyWindow();
    // The port and then the log are closed before any page is deleted: m_bLogging and CloseLog
    // belong to the Settings page, so they need it alive. The pointers are set to null as the
    // pages go, so a second call finds nothing left to delete.
    if (theApp.m_bPortOpen == 1)
        theApp.ClosePort();
    if (m_pSetting && m_pSetting->m_bLogging == 1)
        m_pSetting->CloseLog();
    delete m_pSetting;
    m_pSetting = nullptr;
    delete m_pInformation;
    m_pInformation = nullptr;
    if (m_pSatellite) {
        // Addresses of the handles, not copies, so that the loop can clear the page's own fields
        // after deleting each pen or brush. This has to come before the page is deleted.
        HGDIOBJ* objects[] = {&m_pSatellite->m_hPenWhite, &m_pSatellite->m_hPenGreen,
                              &m_pSatellite->m_hPenRed, &m_pSatellite->m_hBrushGreen,
                              &m_pSatellite->m_hBrushRed};
        for (HGDIOBJ* obj : objects) {
            if (*obj) {
                DeleteObject(*obj);
                *obj = nullptr;
            }
        }
        delete m_pSatellite;
        m_pSatellite = nullptr;
    }
    delete m_pAbout;
    m_pAbout = nullptr;
    return result;
}

void CMainSheet::OnMenuExit() {
    EndDialog(IDOK);
}

void CMainSheet::OnMenuHotStart() {
    StartFromMenu(0);
}
void CMainSheet::OnMenuWarmStart() {
    StartFromMenu(1);
}
void CMainSheet::OnMenuColdStart() {
    StartFromMenu(2);
}

// The mode is an index into the Settings page's mode list: 0 hot, 1 warm, 2 cold.
void CMainSheet::StartFromMenu(int mode) {
    // The same as choosing the mode on the Settings page and pressing "Nav. Init.", and
    // refused like the button while a test runs (the mode list is locked then).
    if (!m_pSetting || !m_pSetting->m_btnNavInit.GetSafeHwnd() ||
        !m_pSetting->m_btnNavInit.IsWindowEnabled())
        return;
    // The selection must be made first, since the handler called next takes no argument that could
    // carry the mode.
    m_pSetting->m_cbNavInitMode.SetCurSel(mode);
    m_pSetting->OnBnClickedNavInit();
}
