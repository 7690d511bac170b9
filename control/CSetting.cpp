#include "control/CSetting.h"

#include "res/resource.h"

#include "app/CFixoraApp.h"
#include "control/ElapsedTime.h"
#include "gps/ReceiverSentences.h"

#include "platform/CDataExchange.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/TimeApi.h"
#include "platform/UiThread.h"

#include <cstdio>
#include <cwchar>

IMPLEMENT_DYNAMIC(CSetting, CPropertyPage)

CSetting::CSetting() : CPropertyPage(IDD_SETTING) {}

CSetting::~CSetting() {
    m_alive.reset();
    // A repeated test still running when the program ends leaves a complete log behind.
    CloseNavInitFile();
}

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

void CSetting::OnBnClickedOpen() {
    if (theApp.m_bPortOpen == 1) {
        const bool testWasRunning = m_bTestRunning == 1;
        theApp.ClosePort();
        if (testWasRunning)
            StopTestOnPortClose();
        return;
    }
    DropPendingConsoleLines();
    m_strConsole.Empty();
    UpdateData(FALSE);

    m_cbPort.GetLBText(m_cbPort.GetCurSel(), theApp.m_strPortName);
    CString speed;
    m_cbBaudRate.GetLBText(m_cbBaudRate.GetCurSel(), speed);
    theApp.m_nBaudRate = CFixoraApp::CStringToInt(speed);

    if (theApp.OpenPort())
        theApp.SendCommand(ReceiverSentences::kDevelopmentDataOff);
}

void CSetting::OnBnClickedLog() {
    if (m_btnLog.GetCheck() != static_cast<int>(BST_CHECKED)) {
        CloseLog();
        return;
    }
    SYSTEMTIME st;
    GetSystemTime(&st);
    CString name;
    name.Format(L"\\My Documents\\QYM_GPS_%04d%02d%02d_%02d%02d%02d.txt", st.wYear, st.wMonth,
                st.wDay, st.wHour, st.wMinute, st.wSecond);
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        AfxMessageBox(L"Failed to open Log File..", MB_OK);
        return;
    }
    // A log opened again within the same second has the same name: go on after what the
    // earlier one wrote instead of writing over it.
    SetFilePointer(h, 0, nullptr, FILE_END);
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        m_hLogFile = h;
        m_bLogWriteFailed = false;
    }
    m_bLogging = 1;
}

void CSetting::OnCbnSelchangeDevData() {
    switch (m_cbDevData.GetCurSel()) {
    case 0:
        theApp.SendCommand(ReceiverSentences::kDevelopmentDataOff);
        break;
    case 1:
        theApp.SendCommand(ReceiverSentences::kDevelopmentDataOn);
        break;
    default:
        break;
    }
}

void CSetting::CloseLog() {
    // Cleared first: the reader, which tests the flag before each write, stops writing.
    m_bLogging = 0;
    std::lock_guard<std::mutex> lock(m_logLock);
    if (!m_hLogFile)
        return;
    m_log.Close(m_hLogFile);
    CloseHandle(m_hLogFile);
    m_hLogFile = nullptr;
}

void CSetting::WriteLogLine(const char* bytes, size_t length) {
    WriteLog(bytes, length, LineLogFile::Piece::Whole);
}

void CSetting::WriteLogPart(const char* bytes, size_t length, LineLogFile::Piece piece) {
    WriteLog(bytes, length, piece);
}

void CSetting::WriteLog(const char* bytes, size_t length, LineLogFile::Piece piece) {
    if (m_bLogging != 1)
        return;
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        if (m_bLogging != 1 || !m_hLogFile)
            return;
        // A full disk or a lost drive must not go unnoticed while the console carries on as if
        // all were logged: said once per log, and the next lines are tried again.
        if (!m_log.Write(m_hLogFile, bytes, length, piece) && !m_bLogWriteFailed) {
            m_bLogWriteFailed = true;
            report = true;
        }
    }
    if (report)
        ShowMessageLater(L"Failed to write Log File..");
}

void CSetting::WriteNavInitLine(int count, DWORD elapsed) {
    char line[64];
    const int n = std::snprintf(
        line, sizeof line, "%03d %02d:%02d:%02d", count, static_cast<int>(elapsed / 3600000),
        static_cast<int>((elapsed / 60000) % 60), static_cast<int>((elapsed / 1000) % 60));
    // Said once per test; the test goes on, and the fix count stays on the page.
    if (!m_navInitLog.Write(m_hNavInitFile, line, static_cast<size_t>(n),
                            LineLogFile::Piece::Whole) &&
        !m_bNavInitWriteFailed) {
        m_bNavInitWriteFailed = true;
        ShowMessageLater(L"Failed to write Nav. Init. File..");
    }
}

void CSetting::ShowMessageLater(const wchar_t* text) {
    std::weak_ptr<CSetting*> alive = m_alive;
    UiThread::Post([alive, text] {
        if (alive.lock())
            AfxMessageBox(text, MB_OK);
    });
}

void CSetting::QueueConsoleLine(const wchar_t* text, size_t length) {
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_consoleLock);
        // The display text ends at a zero byte, as the converted line would; the line itself
        // still ends with its own CR LF.
        m_pendingConsole.emplace_back(text, wcsnlen(text, length));
        if (m_pendingConsole.size() > kMaxPendingConsoleLines)
            m_pendingConsole.pop_front();
        if (!m_consoleFlushPosted) {
            m_consoleFlushPosted = true;
            post = true;
        }
    }
    if (post) {
        std::weak_ptr<CSetting*> alive = m_alive;
        UiThread::Post([alive] {
            if (auto page = alive.lock())
                (*page)->ScheduleConsoleFlush();
        });
    }
}

void CSetting::DropPendingConsoleLines() {
    std::lock_guard<std::mutex> lock(m_consoleLock);
    m_pendingConsole.clear();
}

void CSetting::ScheduleConsoleFlush() {
    // Lines that come while the flush waits join it: the reader posts nothing more until the
    // flush has run.
    const int wait = m_consolePacer.WaitBeforeUpdate();
    if (wait <= 0) {
        FlushConsole();
        return;
    }
    std::weak_ptr<CSetting*> alive = m_alive;
    UiThread::PostAfter(wait, [alive] {
        if (auto page = alive.lock())
            (*page)->FlushConsole();
    });
}

void CSetting::FlushConsole() {
    std::deque<std::wstring> lines;
    {
        std::lock_guard<std::mutex> lock(m_consoleLock);
        lines.swap(m_pendingConsole);
        m_consoleFlushPosted = false;
    }
    m_consolePacer.Updated();
    if (!lines.empty())
        AppendConsoleLines(lines);
}

// The console's rules for each line (the control's text read back, the line and CR LF
// appended, the top trimmed to twenty display lines, the caret to the end), applied to a batch
// at once: the text comes out as line by line, for one read and one write of the control.
void CSetting::AppendConsoleLines(const std::deque<std::wstring>& lines) {
    if (!UpdateData(TRUE))
        return;
    for (const std::wstring& line : lines) {
        m_strConsole += CString(line);
        m_strConsole += L"\r\n";
    }
    UpdateData(FALSE);
    // Display lines are removed from the top until twenty are left. Removing only one per new
    // line would let the console grow for ever once lines wrap (a sentence is two display
    // lines wide), and every append would get slower. The console wraps anywhere, so cutting
    // whole display lines from the top leaves the rest wrapped as before: they go in one cut.
    const int excess = m_editConsole.GetLineCount() - kConsoleLines;
    if (excess > 0) {
        const int cut = m_editConsole.LineIndex(excess);
        if (cut > 0) {
            m_editConsole.SetSel(0, cut);
            m_editConsole.ReplaceSel(L"");
        }
    }
    while (m_editConsole.GetLineCount() > kConsoleLines) {
        int second = m_editConsole.LineIndex(1);
        if (second <= 0)
            break;
        m_editConsole.SetSel(0, second);
        m_editConsole.ReplaceSel(L"");
    }
    int end = m_editConsole.GetWindowTextLength();
    m_editConsole.SetSel(end, end);
    m_editConsole.SendMessage(EM_SCROLLCARET);
}
namespace {

const wchar_t* const kNavInitLogNames[4] = {
    L"\\My Documents\\QYM_GPS_NAV_INIT_HS_%04d%02d%02d_%02d%02d%02d.txt",
    L"\\My Documents\\QYM_GPS_NAV_INIT_WS_%04d%02d%02d_%02d%02d%02d.txt",
    L"\\My Documents\\QYM_GPS_NAV_INIT_CS_%04d%02d%02d_%02d%02d%02d.txt",
    L"\\My Documents\\QYM_GPS_NAV_INIT_CM_%04d%02d%02d_%02d%02d%02d.txt",
};

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kSimpleBeep = 0xFFFFFFFF;

} // namespace

void CSetting::StartClock() {
    m_strElapsed = L"00:00:00";
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
    m_dwStartTick = GetTickCount();
    ++m_nStartNumber;
}

void CSetting::CloseNavInitFile() {
    if (m_hNavInitFile && m_hNavInitFile != INVALID_HANDLE_VALUE) {
        m_navInitLog.Close(m_hNavInitFile);
        CloseHandle(m_hNavInitFile);
    }
    m_hNavInitFile = nullptr;
}

void CSetting::EnableStartControls() {
    m_btnNavInit.EnableWindow(TRUE);
    m_cbNavInitMode.EnableWindow(TRUE);
}

void CSetting::OnBnClickedNavInit() {
    const int mode = m_cbNavInitMode.GetCurSel();
    if (mode < 0 || mode > 3) {
        MessageBeep(kSimpleBeep);
        return;
    }
    if (theApp.SendCommand(ReceiverSentences::kNavInit[mode]) != 1)
        return;
    StartClock();
    m_bTestRunning = 1;
    SetTimer(kClockTimer, 1000, nullptr);
    MessageBeep(MB_ICONASTERISK);

    if (m_bRepeat == 1) {
        SYSTEMTIME st;
        GetSystemTime(&st);
        CString name;
        name.Format(kNavInitLogNames[m_cbNavInitMode.GetCurSel() & 3], st.wYear, st.wMonth, st.wDay,
                    st.wHour, st.wMinute, st.wSecond);
        m_hNavInitFile = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (m_hNavInitFile == INVALID_HANDLE_VALUE) {
            m_hNavInitFile = nullptr;
            AfxMessageBox(L"Failed to open Nav. Init. File..", MB_OK);
        } else {
            // Same-second names: continue after the earlier log instead of overwriting it.
            SetFilePointer(m_hNavInitFile, 0, nullptr, FILE_END);
        }
        m_bNavInitWriteFailed = false;
        // Every repeated test counts its own fixes from 0, with or without its log.
        m_nFixCount = 0;
        m_strFixCount.Format(L"%d", m_nFixCount);
        SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
        m_btnNavInit.EnableWindow(FALSE);
        m_cbNavInitMode.EnableWindow(FALSE);
    } else {
        m_strFixCount.Empty();
        SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
        m_btnRepeat.EnableWindow(FALSE);
        m_btnNavInit.EnableWindow(FALSE);
        m_cbNavInitMode.EnableWindow(FALSE);
    }
}

void CSetting::OnTimer(UINT_PTR) {
    if (m_bTestRunning != 1)
        return;
    m_strElapsed = ElapsedTime::Format(ElapsedTime::Between(m_dwStartTick, GetTickCount()));
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
}

void CSetting::OnFixReceived() {
    if (m_bTestRunning != 1)
        return;
    // The fix time is when the sentence arrived; the rest of the step runs on the UI thread,
    // in turn with the buttons, the clock and the port's closing.
    const DWORD tick = GetTickCount();
    const unsigned start = m_nStartNumber.load();
    std::weak_ptr<CSetting*> alive = m_alive;
    UiThread::Post([alive, tick, start] {
        if (auto page = alive.lock())
            (*page)->HandleFix(tick, start);
    });
}

void CSetting::HandleFix(DWORD fixTick, unsigned startNumber) {
    if (m_bTestRunning != 1 || startNumber != m_nStartNumber.load())
        return;
    const DWORD elapsed = ElapsedTime::Between(m_dwStartTick, fixTick);
    m_strElapsed = ElapsedTime::Format(elapsed);
    if (m_strElapsed == L"00:00:00")
        return; // less than a second after the start: not this start's fix
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
    MessageBeep(MB_ICONASTERISK);

    if (m_bRepeat != 1) {
        EnableStartControls();
        m_btnRepeat.EnableWindow(TRUE);
        m_bTestRunning = 0;
        KillTimer(kClockTimer);
        return;
    }

    ++m_nFixCount;
    m_strFixCount.Format(L"%d", m_nFixCount);
    SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
    if (m_hNavInitFile)
        WriteNavInitLine(m_nFixCount, elapsed);
    bool sent = false;
    const int mode = m_cbNavInitMode.GetCurSel();
    // A fix that came in just before the port was closed is handled while the close waits
    // for the reader: it is this test's last, and no further start is sent.
    if (theApp.m_hPort != nullptr) {
        if (mode >= 0 && mode <= 3)
            sent = theApp.SendCommand(ReceiverSentences::kNavInit[mode]) == 1;
        else
            MessageBeep(kSimpleBeep);
    }
    if (sent) {
        StartClock();
        return;
    }
    CloseNavInitFile();
    EnableStartControls();
    m_bTestRunning = 0;
    KillTimer(kClockTimer);
}

void CSetting::OnBnClickedRepeat() {
    if (m_btnRepeat.GetCheck() == static_cast<int>(BST_CHECKED)) {
        m_bRepeat = 1;
        return;
    }
    m_bRepeat = 0;
    if (m_bTestRunning == 1) {
        CloseNavInitFile();
        EnableStartControls();
        m_bTestRunning = 0;
        KillTimer(kClockTimer);
    }
}

void CSetting::StopTestOnPortClose() {
    CloseNavInitFile();
    EnableStartControls();
    m_bRepeat = 0;
    m_bTestRunning = 0;
    KillTimer(kClockTimer);
    // The page shows the state it is in: no repetition, and the box usable again.
    m_btnRepeat.SetCheck(BST_UNCHECKED);
    m_btnRepeat.EnableWindow(TRUE);
}
