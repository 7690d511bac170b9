/*
 * Builds the frame, document and view from one template, then runs the property sheet as a modal
 * dialog inside InitInstance. The session therefore passes within that DoModal call, and the
 * message loop comes only after it.
 */
#include "app/CFixoraApp.h"

#include "app/CFixoraDoc.h"
#include "app/CFixoraView.h"
#include "app/CMainFrame.h"
#include "app/CMainSheet.h"
#include "res/resource.h"

#include "platform/ShellApi.h"
#include "platform/WindowApi.h"

CFixoraApp theApp;

CFixoraApp::CFixoraApp() : CWinApp(nullptr) {}

CFixoraApp::~CFixoraApp() = default;

const AFX_MSGMAP* CFixoraApp::GetThisMessageMap() {
    static const AFX_MSGMAP map(CWinApp::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CFixoraApp::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CFixoraApp::InitInstance() {
    SHInitExtraControls();
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    auto* docTemplate =
        new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFixoraDoc), RUNTIME_CLASS(CMainFrame),
                               RUNTIME_CLASS(CFixoraView));
    AddDocTemplate(docTemplate);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    // The frame exists only once ProcessShellCommand has succeeded; the cast rests on the template
    // naming CMainFrame, a CFrameWnd.
    auto* frame = static_cast<CFrameWnd*>(m_pMainWnd);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();

    CString title;
    title.LoadString(IDS_APP_TITLE);
    frame->SetWindowText(title);

    m_pMainSheet = new CMainSheet(IDS_APP_TITLE, m_pMainWnd, 0);
    m_pMainSheet->DoModal();
    delete m_pMainSheet;
    m_pMainSheet = nullptr;

    // The sheet has already closed, so the loop that main runs next is given its quit message in
    // advance.
    PostQuitMessage(0);
    return TRUE;
}
