/*
 * Holds the application object, its document templates and the main loop. ProcessShellCommand
 * opens the templates' documents and adopts the first frame as main window; CloseDocTemplates
 * undoes that.
 */
#include "CWinApp.h"

#include <QApplication>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWinApp::CWinApp(LPCTSTR) {
    g_app = this;
}

CWinApp::~CWinApp() {
    CloseDocTemplates();
    // Another application object made later may have taken the pointer; it is left alone then.
    if (g_app == this)
        g_app = nullptr;
}

const AFX_MSGMAP* CWinApp::GetThisMessageMap() {
    static const AFX_MSGMAP map(CCmdTarget::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CWinApp::GetMessageMap() const {
    return GetThisMessageMap();
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

int CWinApp::Run() {
    // Without a Qt application there is no loop to run, and the stored exit code is returned as it
    // stands.
    if (QApplication::instance())
        m_nExitCode = QApplication::exec();
    return ExitInstance();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    info.m_nShellCommand = CCommandLineInfo::FileNew;
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    if (info.m_nShellCommand != CCommandLineInfo::FileNew)
        return TRUE;
    for (CSingleDocTemplate* tpl : m_templates) {
        if (!tpl->OpenDocumentFile(nullptr))
            return FALSE;
        if (!m_pMainWnd)
            m_pMainWnd = tpl->GetFrame();
    }
    return m_templates.empty() ? FALSE : TRUE;
}

void CWinApp::CloseDocTemplates() {
    // The templates belong to the application from AddDocTemplate on; deleting one closes its
    // windows.
    for (CSingleDocTemplate* tpl : m_templates)
        delete tpl;
    m_templates.clear();
    // The main window was one of the frames just deleted.
    m_pMainWnd = nullptr;
}
