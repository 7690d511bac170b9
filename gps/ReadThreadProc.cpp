#include "gps/ReadThreadProc.h"

#include "app/CFixoraApp.h"
#include "gps/GatherRule.h"
#include "gps/LineAssembler.h"
#include "gps/ReaderSetting.h"
#include "gps/ReaderSink.h"

#include "platform/CommApi.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/ThreadApi.h"
#include "platform/TimeApi.h"

#include <chrono>
#include <memory>

namespace {
constexpr DWORD kReadSize = 1023;

// Set by the reader before it hands the bytes of a read on: every line they end, and every
// sentence the parser takes from those lines, arrived then.
thread_local bool t_stamped = false;
thread_local DWORD t_readTick = 0;

// A clock that tests do not hold still, for the gathering's timing.
DWORD RealMilliseconds() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

DWORD ReadThreadTick() {
    return t_stamped ? t_readTick : GetTickCount();
}

DWORD ReadThreadProc(void* param) {
    auto& app = *static_cast<CFixoraApp*>(param);
    // The line and sentence buffers live as long as the thread, so a line may span reads.
    auto assembler = std::make_unique<LineAssembler>();
    auto sink = std::make_unique<ReaderSink>(app);
    char buffer[kReadSize + 1];

    if (app.m_hPort == INVALID_HANDLE_VALUE)
        return 0;
    GatherRule gather(kReadSize);
    // Read once per Open: a reading of the settings while the port is open changes the next.
    const bool gathers = ReaderSetting::Instance().Gathers();
    for (;;) {
        DWORD events = 0;
        if (!WaitCommEvent(app.m_hPort, &events, nullptr)) {
            // A closed port fails with an invalid handle and ends quietly; anything else (the
            // line hung up, the adapter was unplugged) is worth telling the user.
            if (GetLastError() != ERROR_INVALID_HANDLE)
                AfxMessageBox(L"WaitCommEvent failed..", MB_OK);
            return 0;
        }
        if (app.m_hPort == INVALID_HANDLE_VALUE)
            return 0;
        bool wait = false;
        for (;;) {
            if (wait)
                Sleep(GatherRule::kGatherMs);
            DWORD n = 0;
            const HANDLE port = app.m_hPort;
            if (!ReadFile(port, buffer, kReadSize, &n, nullptr)) {
                if (app.m_hPort == INVALID_HANDLE_VALUE)
                    return 0;
                break; // wait again
            }
            // The port began to close while the read was under way: what it brought may come
            // after the purge's gap, so it goes nowhere.
            if (app.m_hPort != port)
                return 0;
            if (n > 0) {
                t_readTick = GetTickCount();
                t_stamped = true;
                wait = gathers && gather.AfterRead(RealMilliseconds(), n);
                buffer[n] = 0;
                sink->OnBytes(buffer, static_cast<int>(n));
                assembler->Feed(buffer, n, *sink);
            }
            if (app.m_hPort == INVALID_HANDLE_VALUE)
                return 0;
        }
    }
}
