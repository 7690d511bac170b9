#include "control/CSetting.h"

#include "res/resource.h"

#include "app/CFixoraApp.h"
#include "control/BaudPreselection.h"
#include "control/ElapsedTime.h"
#include "control/StartLog.h"
#include "gps/BaudRates.h"
#include "gps/ProtocolSetting.h"
#include "gps/ReadThreadProc.h"
#include "gps/ReaderSetting.h"

#include "platform/CDataExchange.h"
#include "platform/CommApi.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/PortAutoOpen.h"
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

    for (std::string_view speed : BaudRates::kTexts)
        m_cbBaudRate.AddString(CString::FromUtf8(speed));
    m_cbBaudRate.SetCurSel(BaudPreselection::ListIndex(BaudRates::kDefaultIndex));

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
    if (PortAutoOpen::Requested())
        UiThread::Post([this] {
            if (theApp.m_bPortOpen != 1)
                OnBnClickedOpen();
        });
    return TRUE;
}

void CSetting::OnBnClickedOpen() {
    // The close waits for the reader and the open may show a box; what those waits deliver
    // (a test's message sink, posted work) must not open or close the port again meanwhile.
    // The user's clicks are not delivered into the close's wait at all: they are handled once
    // it is over, in turn.
    ReentryGuard::Scope scope(m_openClose);
    if (!scope.Entered())
        return;
    if (theApp.m_bPortOpen == 1) {
        theApp.ClosePort(); // ends a start test through OnPortClosed
        return;
    }
    DropPendingConsoleLines();
    m_strConsole.Empty();
    UpdateData(FALSE);

    m_cbPort.GetLBText(m_cbPort.GetCurSel(), theApp.m_strPortName);
    CString speed;
    m_cbBaudRate.GetLBText(m_cbBaudRate.GetCurSel(), speed);
    theApp.m_nBaudRate = CFixoraApp::CStringToInt(speed);

    m_nSeenProtocol = -1; // a receiver opened again may be another one
    // A source that only listens is not told anything at its open: the refusal is for a
    // command the user chose.
    if (theApp.OpenPort() && PortTakesCommands(theApp.m_hPort))
        SendDevelopmentData(0);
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
    const int choice = m_cbDevData.GetCurSel();
    if (choice == 0 || choice == 1)
        SendDevelopmentData(choice);
}

const ReceiverFamily& CSetting::Family() const {
    if (const auto named = ProtocolSetting::Instance().Family())
        return ReceiverFamily::For(*named);
    const int seen = m_nSeenProtocol.load();
    return ReceiverFamily::For(seen < 0 ? ReceiverProtocol::Psrf
                                        : static_cast<ReceiverProtocol>(seen));
}

BOOL CSetting::SendRestart(int mode) {
    const std::string& command = Family().Restart(static_cast<RestartMode>(mode));
    return theApp.SendCommand(command.data(), command.size());
}

void CSetting::SendDevelopmentData(int on) {
    const ReceiverFamily& family = Family();
    if (!family.HasDevelopmentData())
        return;
    const std::string& sentence = on == 1 ? family.developmentDataOn : family.developmentDataOff;
    theApp.SendCommand(sentence.data(), sentence.size());
}

void CSetting::OnReceiverFamilySeen(const ReceiverFamily& family, const std::string& evidence) {
    m_nSeenProtocol = static_cast<int>(family.protocol);
    std::fprintf(stderr, "fixora: receiver protocol auto: %.*s (the receiver sent %s)\n",
                 static_cast<int>(family.name.size()), family.name.data(), evidence.c_str());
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
    const std::string line = StartLog::Line(count, elapsed);
    // Said once per test; the test goes on, and the fix count stays on the page.
    if (!m_navInitLog.Write(m_hNavInitFile, line.data(), line.size(), LineLogFile::Piece::Whole) &&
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
    // flush has run. While another page is in front the console waits for its own to be
    // active again, and what it then shows is what it would have shown: its twenty lines are
    // among the newest lines queued.
    if (!m_pageActive) {
        m_consoleHeld = true;
        return;
    }
    const int wait =
        ReaderSetting::Instance().PacesConsole() ? m_consolePacer.WaitBeforeUpdate() : 0;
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

BOOL CSetting::OnSetActive() {
    m_pageActive = true;
    if (m_consoleHeld) {
        m_consoleHeld = false;
        FlushConsole();
    }
    return CPropertyPage::OnSetActive();
}

BOOL CSetting::OnKillActive() {
    m_pageActive = false;
    return CPropertyPage::OnKillActive();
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

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kSimpleBeep = 0xFFFFFFFF;

} // namespace

uint64_t CSetting::Pack(const StartRule::Start& start) {
    return (static_cast<uint64_t>(start.number) << 33) | (uint64_t{start.fixTaken} << 32) |
           start.tick;
}

StartRule::Start CSetting::Unpack(uint64_t word) {
    return {static_cast<unsigned>(word >> 33), static_cast<uint32_t>(word),
            ((word >> 32) & 1) != 0};
}

void CSetting::StartClock() {
    m_strElapsed = L"00:00:00";
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
    // Numbers run from 1 to 2^31 - 1 and round again; 0 means no start yet.
    unsigned next = CurrentStart().number + 1;
    if (next >= 1u << 31)
        next = 1;
    m_start.store(Pack({next, GetTickCount(), false}));
}

void CSetting::TakeFix(const StartRule::Start& start) {
    StartRule::Start taken = start;
    taken.fixTaken = true;
    m_start.store(Pack(taken));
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

void CSetting::EndTest() {
    m_bTestRunning = 0;
    KillTimer(kClockTimer);
    CloseNavInitFile();
    EnableStartControls();
    // A single start had the Repeat box locked; a repeated test had it usable already.
    m_btnRepeat.EnableWindow(TRUE);
}

void CSetting::OnBnClickedNavInit() {
    const int mode = m_cbNavInitMode.GetCurSel();
    if (mode < 0 || mode > 3) {
        MessageBeep(kSimpleBeep);
        return;
    }
    // The send may wait for a receiver that stopped reading, and the window goes on meanwhile:
    // the start's controls are locked until the restart is out, so that no second start (the
    // button again, the Menu key's) and no other mode comes in between.
    m_btnNavInit.EnableWindow(FALSE);
    m_cbNavInitMode.EnableWindow(FALSE);
    if (SendRestart(mode) != 1) {
        EnableStartControls();
        return;
    }
    StartClock();
    m_bTestRunning = 1;
    SetTimer(kClockTimer, 1000, nullptr);
    MessageBeep(MB_ICONASTERISK);

    if (m_bRepeat != 1) {
        m_strFixCount.Empty();
        SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
        m_btnRepeat.EnableWindow(FALSE);
        m_btnNavInit.EnableWindow(FALSE);
        m_cbNavInitMode.EnableWindow(FALSE);
        return;
    }
    // The test is fully under way before the log is opened: a box about the log waits, and
    // fixes handled while it is up count for this test, from 0.
    m_nFixCount = 0;
    m_strFixCount.Format(L"%d", m_nFixCount);
    SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
    m_btnNavInit.EnableWindow(FALSE);
    m_cbNavInitMode.EnableWindow(FALSE);
    m_bNavInitWriteFailed = false;

    SYSTEMTIME st;
    GetSystemTime(&st);
    const CString name(StartLog::Path(static_cast<RestartMode>(m_cbNavInitMode.GetCurSel() & 3),
                                      st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                                      st.wSecond)
                           .c_str());
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        AfxMessageBox(L"Failed to open Nav. Init. File..", MB_OK); // the test goes on
        return;
    }
    // Same-second names: continue after the earlier log instead of overwriting it.
    SetFilePointer(file, 0, nullptr, FILE_END);
    m_hNavInitFile = file;
}

void CSetting::OnTimer(UINT_PTR) {
    // Once the start's fix is taken its time stays shown, even while a failed send's box
    // holds the test open.
    const StartRule::Start start = CurrentStart();
    if (m_bTestRunning != 1 || start.fixTaken)
        return;
    m_strElapsed = ElapsedTime::Format(ElapsedTime::Between(start.tick, GetTickCount()));
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
}

void CSetting::OnFixReceived() {
    if (m_bTestRunning != 1)
        return;
    // The fix is judged by when its bytes were read; the rest of the step runs on the UI
    // thread, in turn with the buttons, the clock and the port's closing. The start is read
    // after the tick, so it is never older than the fix.
    const DWORD tick = ReadThreadTick();
    const StartRule::Start start = CurrentStart();
    if (start.fixTaken)
        return; // the next start has not gone out yet: nothing to end
    std::weak_ptr<CSetting*> alive = m_alive;
    UiThread::Post([alive, tick, number = start.number] {
        if (auto page = alive.lock())
            (*page)->HandleFix(tick, number);
    });
}

void CSetting::HandleFix(DWORD fixTick, unsigned startNumber) {
    const StartRule::Start start = CurrentStart();
    if (m_bTestRunning != 1 || startNumber != start.number ||
        StartRule::Judge(start, fixTick) != StartRule::Verdict::Counts)
        return;
    // Taken before anything below can wait (a send held by the line, its box): further fixes of
    // this start, handled inside that wait, find it taken and change nothing.
    TakeFix(start);
    const DWORD elapsed = ElapsedTime::Between(start.tick, fixTick);
    m_strElapsed = ElapsedTime::Format(elapsed);
    SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
    MessageBeep(MB_ICONASTERISK);

    if (m_bRepeat != 1) {
        EndTest();
        return;
    }

    ++m_nFixCount;
    m_strFixCount.Format(L"%d", m_nFixCount);
    SetDlgItemText(IDC_STATIC_FIXCOUNT, m_strFixCount);
    if (m_hNavInitFile)
        WriteNavInitLine(m_nFixCount, elapsed);
    // A fix that came in just before the port was closed is handled while the close waits
    // for the reader: it is this test's last, no further start is sent, and the close ends
    // the test with this fix's time on the page.
    if (theApp.m_hPort == nullptr)
        return;
    bool sent = false;
    const int mode = m_cbNavInitMode.GetCurSel();
    if (mode >= 0 && mode <= 3)
        sent = SendRestart(mode) == 1;
    else
        MessageBeep(kSimpleBeep);
    // A failed send's box may have let the test be ended meanwhile (Repeat unchecked, a quit).
    if (m_bTestRunning != 1 || CurrentStart().number != start.number)
        return;
    if (sent)
        StartClock();
    else
        EndTest();
}

void CSetting::OnBnClickedRepeat() {
    if (m_btnRepeat.GetCheck() == static_cast<int>(BST_CHECKED)) {
        m_bRepeat = 1;
        return;
    }
    m_bRepeat = 0;
    if (m_bTestRunning == 1)
        EndTest();
}

void CSetting::OnPortClosed() {
    if (m_bTestRunning != 1)
        return;
    // The clock stops at the close, unless the start's fix already stopped it (a fix handled
    // while the close waited for the reader): then that fix's time stays.
    const StartRule::Start start = CurrentStart();
    if (!start.fixTaken) {
        m_strElapsed = ElapsedTime::Format(ElapsedTime::Between(start.tick, GetTickCount()));
        SetDlgItemText(IDC_STATIC_ELAPSED, m_strElapsed);
    }
    // The page shows the state it is in: no repetition, and the box usable again.
    m_bRepeat = 0;
    m_btnRepeat.SetCheck(BST_UNCHECKED);
    EndTest();
}
