#pragma once
#include "WinTypes.h"

// Milliseconds of a monotonic clock as a 32-bit count that wraps every 49.7 days.
DWORD GetTickCount();
// Tests pin the count to a value (near its wrap included); ClearTestTickCount returns to the
// real clock.
void SetTestTickCount(DWORD ticks);
// Moves the pinned count on (wrapping at 2^32); pins it at the real count first if needed.
void AdvanceTestTickCount(DWORD milliseconds);
void ClearTestTickCount();

// The current date and time in UTC.
void GetSystemTime(SYSTEMTIME* st);
void SetTestSystemTime(const SYSTEMTIME& st);
void ClearTestSystemTime();
