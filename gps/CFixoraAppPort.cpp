// The serial-port connection of the application object: open, close and send.
#include "app/CFixoraApp.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "gps/ReadThreadProc.h"

#include "platform/CommApi.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/ThreadApi.h"
#include "platform/UiThread.h"

#include <cstring>

namespace {

CSetting* SettingPage() {
    return theApp.m_pMainSheet ? theApp.m_pMainSheet->m_pSetting : nullptr;
}

// Waits for the reader thread to end, handling the UI thread's messages meanwhile: the reader
// may be waiting for the UI thread to show its last console line or a message. The user's
// input is held until the wait is over: a click delivered into it would enter Open/Close (or
// Exit) while the port is half closed. Posted work still runs, or the reader could wait for
// the UI thread for ever; it finds the port gone, and the caller has set its state for that.
void JoinReader(HANDLE& thread) {
    if (!thread)
        return;
    UiThread::PumpUntil([&] { return WaitForSingleObject(thread, 0) != WAIT_TIMEOUT; },
                        UiThread::Input::Held);
    CloseHandle(thread);
    thread = nullptr;
}

// The sheet hides the moment it is told to end (Exit, its close button, a quit signal). A send
// still waiting then is given up, so that the program ends at once; the port's close in the
// tear-down takes the bytes back from the line.
bool SheetEnding() {
    if (QuitSignals::Requested())
        return true;
    CMainSheet* sheet = theApp.m_pMainSheet;
    return sheet && sheet->GetSafeHwnd() && !sheet->IsWindowVisible();
}

} // namespace

BOOL CFixoraApp::OpenPort() {
    // A reader that ended by itself (a failed wait) is collected before a new one starts.
    JoinReader(m_hReadThread);

    HANDLE h = CreateFileW(m_strPortName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    m_hPort = h;
    if (h == INVALID_HANDLE_VALUE) {
        AfxMessageBox(L"Open COM port failed..", MB_OK);
        return FALSE;
    }
    m_bPortOpen = 1;
    if (CSetting* page = SettingPage())
        page->m_btnOpen.SetWindowText(L"Close");
    // The line runs at the speed chosen on the Settings page: a Linux driver's current
    // speed is rarely the receiver's.
    SetCommBaudRate(h, static_cast<DWORD>(m_nBaudRate));
    SetCommMask(h, EV_RXCHAR | EV_BREAK | EV_ERR);
    // Perhaps another receiver: its talkers are chosen again, and said again.
    RestartSentenceGate();
    m_hReadThread = CreateThread(nullptr, 0, ReadThreadProc, this, 0, nullptr);
    return TRUE;
}

void CFixoraApp::ClosePort() {
    HANDLE h = m_hPort;
    // The reader takes nothing more from the port once closing starts: the purge empties the
    // queue, and bytes that came after it would reach the log after a gap, where the log must
    // end with the last line received before the close.
    m_hPort = nullptr;
    PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    EscapeCommFunction(h, CLRIR);
    CloseHandle(h);
    m_bPortOpen = 0;
    // The reader's pending call has failed; it ends before anything else can use the port
    // or the pages it writes to.
    JoinReader(m_hReadThread);
    // What the reader handed over before it ended is handled before the close stops a start
    // test: a fix that came in just before the close still counts.
    UiThread::RunPosted();

    CSetting* page = SettingPage();
    if (!page)
        return;
    page->m_btnOpen.SetWindowText(L"Open");
    page->OnPortClosed(); // the page ends its own start test
}

BOOL CFixoraApp::SendCommand(const char* sentence) {
    return SendCommand(sentence, std::strlen(sentence));
}

// The port's writer sends the bytes after those it still has, so commands keep their order.
// A receiver that keeps up takes them at once and nothing waits. One that stops reading leaves
// the write waiting for up to its 3 s limit, and the UI thread handles its messages meanwhile
// (the window repaints, the console follows, Exit works) instead of freezing. What that wait
// delivers may run any handler, this one's callers included: they put their own state in order
// before they send (a start's fix is taken before the next start goes out) and look at it again
// afterwards. The same holds for the failure's box, whose loop runs the work queued meanwhile.
BOOL CFixoraApp::SendCommand(const char* bytes, size_t length) {
    HANDLE h = m_hPort;
    if (h == nullptr) {
        AfxMessageBox(L"Please open COM port first..", MB_OK);
        return FALSE;
    }
    const std::shared_ptr<QueuedWrite> write =
        WriteCommQueued(h, bytes, static_cast<DWORD>(length));
    UiThread::PumpUntil([&] { return write->Done() || SheetEnding(); });
    if (!write->Done())
        return FALSE; // the program ends: nobody waits for the answer
    if (!write->Succeeded()) {
        // A close meanwhile (the user's, or a quit's) took the command back: nothing failed.
        if (m_hPort != h)
            return FALSE;
        AfxMessageBox(L"Failed to send NMEA command..", MB_OK);
        return FALSE;
    }
    MessageBeep(0xFFFFFFFF);
    return TRUE;
}
