#pragma once
// The application object: one static instance, started by the layer's main.
#include "CCommandLineInfo.h"
#include "CSingleDocTemplate.h"

#include <vector>

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // Runs the message loop until the quit message; returns its exit code.
    virtual int Run();

    void SetRegistryKey(LPCTSTR key) { m_strRegistryKey = key; }
    void AddDocTemplate(CSingleDocTemplate* tpl) { m_templates.push_back(tpl); }
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // Layer use, before the message loop's application object goes: destroys the frames.
    void CloseDocTemplates();

    CWnd* m_pMainWnd = nullptr;
    CString m_strRegistryKey;
    int m_nExitCode = 0;

private:
    std::vector<CSingleDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();
