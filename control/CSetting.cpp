#include "control/CSetting.h"

#include "res/resource.h"

#include "platform/CDataExchange.h"

IMPLEMENT_DYNAMIC(CSetting, CPropertyPage)

CSetting::CSetting() : CPropertyPage(IDD_SETTING) {}

CSetting::~CSetting() = default;

const AFX_MSGMAP* CSetting::GetThisMessageMap() {
    static const AFX_MSGMAP map(
        CPropertyPage::GetThisMessageMap(),
        {
            ON_BN_CLICKED(IDC_BUTTON_OPEN, &CSetting::OnBnClickedOpen),
            ON_BN_CLICKED(IDC_BUTTON_NAVINIT, &CSetting::OnBnClickedNavInit),
            ON_BN_CLICKED(IDC_CHECK_LOG, &CSetting::OnBnClickedLog),
            ON_BN_CLICKED(IDC_CHECK_REPEAT, &CSetting::OnBnClickedRepeat),
            ON_CBN_SELCHANGE(IDC_COMBO_DEVDATA, &CSetting::OnCbnSelchangeDevData),
            ON_WM_TIMER(&CSetting::OnTimer),
        });
    return &map;
}

const AFX_MSGMAP* CSetting::GetMessageMap() const {
    return GetThisMessageMap();
}

void CSetting::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_COMBO_PORT, m_cbPort);
    DDX_Control(dx, IDC_COMBO_BAUDRATE, m_cbBaudRate);
    DDX_Control(dx, IDC_COMBO_NAVINIT, m_cbNavInitMode);
    DDX_Control(dx, IDC_COMBO_DEVDATA, m_cbDevData);
    DDX_Control(dx, IDC_BUTTON_OPEN, m_btnOpen);
    DDX_Control(dx, IDC_CHECK_LOG, m_btnLog);
    DDX_Control(dx, IDC_CHECK_REPEAT, m_btnRepeat);
    DDX_Control(dx, IDC_BUTTON_NAVINIT, m_btnNavInit);
    DDX_Control(dx, IDC_EDIT_CONSOLE, m_editConsole);
    DDX_Text(dx, IDC_EDIT_CONSOLE, m_strConsole);
}

BOOL CSetting::OnInitDialog() {
    CPropertyPage::OnInitDialog();

    for (int n = 0; n <= 14; ++n) {
        CString name;
        name.Format(L"COM%d:", n);
        m_cbPort.AddString(name);
    }
    m_cbPort.SetCurSel(4);

    for (const wchar_t* speed : {L"4800", L"9600", L"19200", L"38400", L"57600", L"115200"})
        m_cbBaudRate.AddString(speed);
    m_cbBaudRate.SetCurSel(4);

    for (const wchar_t* mode : {L"Hot Start", L"Warm Start", L"Cold Start", L"Clear Memory"})
        m_cbNavInitMode.AddString(mode);
    m_cbNavInitMode.SetCurSel(0);

    m_cbDevData.AddString(L"Development Data Off");
    m_cbDevData.AddString(L"Development Data On");
    m_cbDevData.SetCurSel(0);

    m_btnLog.SetCheck(BST_UNCHECKED);
    m_bLogging = 0;
    m_btnRepeat.SetCheck(BST_UNCHECKED);
    m_bRepeat = 0;

    m_bTestRunning = 0;
    m_strElapsed = L"00:00:00";
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);

    m_strConsole.Empty();
    return TRUE;
}

// The port, log and development-data handlers and the start test land with their features.
void CSetting::OnBnClickedOpen() {}
void CSetting::OnBnClickedLog() {}
void CSetting::OnCbnSelchangeDevData() {}
void CSetting::OnBnClickedNavInit() {}
void CSetting::OnBnClickedRepeat() {}
void CSetting::OnTimer(UINT_PTR) {}
void CSetting::OnFixReceived() {}
