#pragma once
// The elapsed-time text of the start test: hours (not reduced to a day), minutes and seconds
// of the unsigned 32-bit difference of two tick counts, so a wrap of the counter between
// them does not matter.
#include "platform/CString.h"

class ElapsedTime {
public:
    static DWORD Between(DWORD startTick, DWORD nowTick) { return nowTick - startTick; }
    static CString Format(DWORD elapsedMs);
};
