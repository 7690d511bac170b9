#pragma once
// Base of everything a HANDLE names: files, serial ports and threads. The handle table owns
// one reference; every call on a handle holds another for its duration, so an object outlives
// a CloseHandle that races with a call on it.
#include "WinTypes.h"

class KernelObject {
public:
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // Byte I/O. Objects without it (threads) fail as a handle of the wrong kind would.
    virtual BOOL Read(void* buffer, DWORD toRead, DWORD* read);
    virtual BOOL Write(const void* buffer, DWORD toWrite, DWORD* written);
    // Called once, when the handle leaves the table: wakes calls blocked on the object and
    // gives up its exclusive claim, so that the name can be opened again at once even while
    // a woken call still holds the descriptor for a moment.
    virtual void Close() {}

    // errno of a failed open(), and of a failed read() or write(), as the error the handset
    // reported in the same situation.
    static DWORD OpenError(int error);
    static DWORD IoError(int error);

protected:
    KernelObject() = default;
};
