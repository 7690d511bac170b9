#pragma once
// Kernel objects behind HANDLE: files, serial ports and threads. Handles are keys into a
// table, never reused, so a stale handle value can never reach a later object; every call
// on a handle holds a reference for its duration, and CloseHandle wakes any call blocked on it.
#include "WinTypes.h"

#include <string>

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Further errors the kernel calls report.
constexpr DWORD ERROR_FILE_EXISTS = 80;       // CREATE_NEW on an existing file
constexpr DWORD ERROR_INVALID_PARAMETER = 87; // an argument the call cannot take
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;    // SetFilePointer before the start of the file

// Opens a file or a device. "COMn:" resolves through the port map to a serial device, opened
// exclusively, raw, 8N1; a path under "\My Documents\" resolves into the documents folder.
// share 0 means exclusive (an advisory lock that other Fixora instances honour).
// Returns INVALID_HANDLE_VALUE on failure, with GetLastError set.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE h, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE h, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
// Returns the low 32 bits of the new position (the high ones in *distanceHigh when given).
// On failure INVALID_SET_FILE_POINTER with GetLastError set; on success the last error is
// ERROR_SUCCESS, which tells a real 0xFFFFFFFF apart.
DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method);
// Ends the file at its current position: what lies beyond is cut off.
BOOL SetEndOfFile(HANDLE h);
BOOL CloseHandle(HANDLE h);

DWORD GetLastError();
void SetLastError(DWORD error);

// Where a "\My Documents\..." name lands on this machine, for messages and tests.
// Returns an empty string for names outside that folder.
// Names that reach outside the folder ("..", further separators) are refused by CreateFileW
// with ERROR_ACCESS_DENIED and give an empty string here too.
std::string ResolveDocumentsPath(LPCWSTR name);
// The path a file handle was opened with, for messages; empty for anything but a file.
std::string FilePathOf(HANDLE h);

// Handles in the table now, for tests that check nothing is left open.
int LiveHandleCount();
