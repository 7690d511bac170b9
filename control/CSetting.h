#pragma once
// The Settings page: port and speed, the console of raw receiver output, the output log,
// development data, and the navigation initialisation with its start test.
#include "control/LineLogFile.h"
#include "control/StartRule.h"
#include "gps/ReceiverFamily.h"

#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/CPropertyPage.h"
#include "platform/ReentryGuard.h"
#include "platform/UpdatePacer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CSetting : public CPropertyPage {
    DECLARE_DYNAMIC(CSetting)
public:
    CSetting();
    ~CSetting() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    BOOL OnInitDialog() override;
    // The console is brought up to date while its page is the sheet's active one (even with
    // the sheet out of sight); the lines that come meanwhile wait, and are shown when it is
    // active again.
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedOpen();
    void OnBnClickedLog();
    void OnCbnSelchangeDevData();
    void OnBnClickedNavInit();
    void OnBnClickedRepeat();
    void OnTimer(UINT_PTR id);
    void OnFixReceived();
    // Told by the port's close once the reader has ended: a start test still waiting stops,
    // with its final time shown, and repetition is switched off.
    void OnPortClosed();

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
    CString m_strElapsed;
    std::atomic<int> m_bTestRunning{0};
    CString m_strFixCount;
    int m_nFixCount = 0;

    // Held around each write of a line to the output log and around opening and closing it,
    // so that a line's two writes stay together and never reach a handle just closed.
    std::mutex m_logLock;
    bool m_bLogWriteFailed = false;     // a write to the open log failed and was reported
    bool m_bNavInitWriteFailed = false; // the same for the start-test log (UI thread only)
    LineLogFile m_log;                  // keeps the output log whole lines (under m_logLock)
    LineLogFile m_navInitLog;           // the same for the start-test log (UI thread only)

    // Reader thread: hands one received line (as display text) to the console and returns at
    // once. The UI thread applies the console's rules to the queued lines a batch at a time, at
    // most once a display frame, so a flood never makes the reader wait for the screen.
    void QueueConsoleLine(const wchar_t* text, size_t length);
    // Reader thread: appends the line's bytes and CR LF to the output log while logging is on.
    void WriteLogLine(const char* bytes, size_t length);
    // Reader thread: a piece of a line too long to keep until its end; the last one gets the
    // CR LF. A log opened during such a line starts at the next one.
    void WriteLogPart(const char* bytes, size_t length, LineLogFile::Piece piece);
    // Stops logging and closes the output log, ending a line still open with CR LF.
    void CloseLog();
    // UI thread: one line of the start-test log, for fix number count after elapsed ms.
    void WriteNavInitLine(int count, DWORD elapsed);
    // UI thread: applies every queued line to the console now.
    void FlushConsole();
    // Lines queued and not yet shown: a flood keeps at most this many, the oldest going first
    // (they would have scrolled out of the console's twenty lines anyway).
    static constexpr size_t kMaxPendingConsoleLines = 512;
    // Display lines the console keeps.
    static constexpr int kConsoleLines = 20;

    // The receiver family the commands go to: the protocol setting's, or under "auto" the one
    // the receiver gave away since the port last opened (psrf until it has).
    const ReceiverFamily& Family() const;
    // Sends that family's restart for a mode-list index (0 to 3); returns what SendCommand does.
    BOOL SendRestart(int mode);
    // Sends development data off (0) or on (1) where the family has it; for the others nothing
    // is sent and nothing is shown.
    void SendDevelopmentData(int on);
    // Reader thread: the receiver gave its family away by sending evidence; said once on
    // standard error, and the commands go to that family from now on.
    void OnReceiverFamilySeen(const ReceiverFamily& family, const std::string& evidence);

    // UI thread: the on-fix step for a fix that arrived at tick fixTick during start number
    // startNumber; a fix of an earlier start that is handled late changes nothing.
    void HandleFix(DWORD fixTick, unsigned startNumber);
    // The start under way (number, tick of its command, whether its fix is taken), read as one.
    StartRule::Start CurrentStart() const { return Unpack(m_start.load()); }
    unsigned StartNumber() const { return CurrentStart().number; }

private:
    // A new start: its number, and its tick taken now; the clock shows 00:00:00.
    void StartClock();
    void TakeFix(const StartRule::Start& start);
    // The one way a start test ends: the running flag and the clock, the log, the controls.
    void EndTest();
    void CloseNavInitFile();
    void EnableStartControls();
    static uint64_t Pack(const StartRule::Start& start);
    static StartRule::Start Unpack(uint64_t word);
    // UI thread: flushes the console now or, while lines stream in, when the pacer allows.
    void ScheduleConsoleFlush();
    void AppendConsoleLines(const std::deque<std::wstring>& lines);
    void DropPendingConsoleLines();
    void WriteLog(const char* bytes, size_t length, LineLogFile::Piece piece);
    // A message box from any thread that must not wait for it: shown by the UI thread.
    void ShowMessageLater(const wchar_t* text);

    std::mutex m_consoleLock;
    std::deque<std::wstring> m_pendingConsole;
    bool m_consoleFlushPosted = false;
    // UI thread: whether the page is the active one, and whether lines wait for it to be.
    bool m_pageActive = false;
    bool m_consoleHeld = false;
    UpdatePacer m_consolePacer; // UI thread only
    // The protocol the receiver gave away since the port last opened; -1 while none has.
    std::atomic<int> m_nSeenProtocol{-1};
    // The start under way as one word, so that the reader never pairs the number of one start
    // with the tick of another: the number (counting the start sentences sent, so that a fix
    // is matched with the start it ends) in bits 33 to 63, the fix taken in bit 32, the tick
    // of the start's command in bits 0 to 31. Written on the UI thread only.
    std::atomic<uint64_t> m_start{0};
    // Open/Close waits (for the reader, for a box); nothing its wait delivers may enter it.
    ReentryGuard m_openClose;
    // Posted work holds a weak reference, so work that runs after the page is gone does nothing.
    std::shared_ptr<CSetting*> m_alive = std::make_shared<CSetting*>(this);
};
