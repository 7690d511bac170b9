#pragma once
// The Settings page: port and speed, the console of raw receiver output, the output log,
// development data, and the navigation initialisation with its start test.
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/CPropertyPage.h"

#include <atomic>
#include <mutex>

class CSetting : public CPropertyPage {
    DECLARE_DYNAMIC(CSetting)
public:
    CSetting();
    ~CSetting() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedOpen();
    void OnBnClickedLog();
    void OnCbnSelchangeDevData();
    void OnBnClickedNavInit();
    void OnBnClickedRepeat();
    void OnTimer(UINT_PTR id);
    void OnFixReceived();

    CComboBox m_cbPort;
    CComboBox m_cbBaudRate;
    CComboBox m_cbNavInitMode;
    CComboBox m_cbDevData;
    CButton m_btnLog;
    CButton m_btnRepeat;
    CButton m_btnOpen;
    CButton m_btnNavInit;
    CEdit m_editConsole;
    CString m_strConsole;
    std::atomic<int> m_bLogging{0};
    int m_bRepeat = 0;
    HANDLE m_hLogFile = nullptr;
    HANDLE m_hNavInitFile = nullptr;
    DWORD m_dwStartTick = 0;
    CString m_strElapsed;
    std::atomic<int> m_bTestRunning{0};
    CString m_strFixCount;
    int m_nFixCount = 0;

    // Held around each write of a line to the output log and around opening and closing it,
    // so that a line's two writes stay together and never reach a handle just closed.
    std::mutex m_logLock;
};
