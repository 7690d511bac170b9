/*
 * Passes each serial-port call on to the ByteSource behind its handle. Every function first finds
 * the source through Port and holds the shared pointer until it returns, so a call blocked on the
 * source keeps the object alive even if another thread closes the handle.
 */
#include "CommApi.h"

#include "ByteSource.h"
#include "HandleTable.h"

namespace {

std::shared_ptr<ByteSource> Port(HANDLE h) {
    return HandleTable::Instance().FindAs<ByteSource>(h);
}

} // namespace

BOOL SetCommMask(HANDLE h, DWORD mask) {
    auto port = Port(h);
    return port ? port->SetMask(mask) : FALSE;
}

BOOL WaitCommEvent(HANDLE h, DWORD* eventMask, void* overlapped) {
    // Cleared ahead of the checks, so a failed wait leaves no stale events.
    if (eventMask)
        *eventMask = 0;
    auto port = Port(h);
    if (!port)
        return FALSE;
    if (overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return port->WaitEvent(eventMask);
}

std::shared_ptr<QueuedWrite> WriteCommQueued(HANDLE h, const void* buffer, DWORD toWrite) {
    if (auto port = Port(h))
        return port->WriteQueued(buffer, toWrite);
    // The lookup's error is copied into the write itself, because this thread's last error may
    // have changed by the time the caller asks for the result.
    auto failed = std::make_shared<QueuedWrite>(buffer, toWrite);
    failed->Finish(FALSE, GetLastError());
    return failed;
}

BOOL PurgeComm(HANDLE h, DWORD flags) {
    auto port = Port(h);
    return port ? port->Purge(flags) : FALSE;
}

BOOL EscapeCommFunction(HANDLE h, DWORD function) {
    auto port = Port(h);
    if (!port)
        return FALSE;
    if (function != CLRIR && function != SETIR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL SetCommBaudRate(HANDLE h, DWORD baud) {
    auto port = Port(h);
    return port ? port->SetBaudRate(baud) : FALSE;
}

BOOL SetCommWriteTimeout(HANDLE h, DWORD milliseconds) {
    auto port = Port(h);
    if (!port)
        return FALSE;
    port->SetWriteTimeout(milliseconds);
    return TRUE;
}

BOOL PortTakesCommands(HANDLE h) {
    auto port = Port(h);
    return port && port->TakesCommands() ? TRUE : FALSE;
}

int BlockedCommCalls(HANDLE h) {
    auto port = Port(h);
    return port ? port->BlockedCalls() : -1;
}
