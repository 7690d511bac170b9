#pragma once
// Serial-port operations on a handle from CreateFileW("COMn:", ...), whatever source the port
// is mapped to.
#include "FileApi.h"
#include "QueuedWrite.h"
#include "WinTypes.h"

#include <memory>

constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_BREAK = 0x0040;
constexpr DWORD EV_ERR = 0x0080;

constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

constexpr DWORD CLRIR = 11; // leave infrared mode: nothing to do on a Linux serial line
constexpr DWORD SETIR = 10;

// The events WaitCommEvent waits for; a port starts with none, and a wait then fails with
// ERROR_INVALID_PARAMETER.
BOOL SetCommMask(HANDLE h, DWORD mask);
// Blocks until input is available, a break or a line error, or the handle is closed.
// Fails with ERROR_INVALID_HANDLE for a closed or unknown handle and ERROR_GEN_FAILURE when
// the line hung up (adapter unplugged, pty master closed), at once and at every retry.
BOOL WaitCommEvent(HANDLE h, DWORD* eventMask, void* overlapped);
// PURGE_RXABORT ends the reads blocked now and PURGE_TXABORT the writes, with
// ERROR_OPERATION_ABORTED; later calls block as usual. A WaitCommEvent is not ended by a
// purge: closing the handle ends it, with ERROR_INVALID_HANDLE, which the reader takes as the
// quiet end of the port. The CLEAR flags empty the queues.
BOOL PurgeComm(HANDLE h, DWORD flags);
// CLRIR and SETIR succeed and change nothing; other functions fail.
BOOL EscapeCommFunction(HANDLE h, DWORD function);
// Applies a line speed (4800..115200) to an open port; raw 8N1 is set when the port opens.
BOOL SetCommBaudRate(HANDLE h, DWORD baud);
// WriteFile on the port fails (ERROR_GEN_FAILURE) when the line takes no byte for this long;
// 3 s unless set.
BOOL SetCommWriteTimeout(HANDLE h, DWORD milliseconds);
// Hands a write to the source's writer and returns at once, never null: the bytes go out after
// those handed over before them, with WriteFile's rules (the write timeout included), and the
// caller asks the result when it likes. What the line or peer takes at once is written before
// this returns, so a write to one that keeps up is done already. A bad handle gives a write
// done and failed with ERROR_INVALID_HANDLE, a source that takes no commands one failed with
// ERROR_ACCESS_DENIED and the reason; PURGE_TXABORT ends the queued writes with the one under
// way.
std::shared_ptr<QueuedWrite> WriteCommQueued(HANDLE h, const void* buffer, DWORD toWrite);
// FALSE for a port whose source only listens (udp://, gpsd://, a replay): every command
// written to it fails, with the reason given in the box's details.
BOOL PortTakesCommands(HANDLE h);
// Calls blocked on the port right now (waits, reads, writes), or -1 for a bad handle: lets a
// test know that a wait has begun before it purges or closes.
int BlockedCommCalls(HANDLE h);
