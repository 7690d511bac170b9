// The serial-port connection of the application object: open, close and send.
#include "app/CFixoraApp.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "gps/ReadThreadProc.h"

#include "platform/CommApi.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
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

// A send waits when the receiver stops taking bytes, and a failure shows a box whose loop runs
// the work queued meanwhile (the reader's fixes among it): callers put their own state in order
// before they send.
BOOL CFixoraApp::SendCommand(const char* sentence) {
    return SendCommand(sentence, std::strlen(sentence));
}

BOOL CFixoraApp::SendCommand(const char* bytes, size_t length) {
    HANDLE h = m_hPort;
    if (h == nullptr) {
        AfxMessageBox(L"Please open COM port first..", MB_OK);
        return FALSE;
    }
    DWORD written = 0;
    if (!WriteFile(h, bytes, static_cast<DWORD>(length), &written, nullptr)) {
        AfxMessageBox(L"Failed to send NMEA command..", MB_OK);
        return FALSE;
    }
    MessageBeep(0xFFFFFFFF);
    return TRUE;
}
