/*
 * Turns milliseconds into hh:mm:ss text, dropping part seconds: 3725999 gives 01:02:05.
 */
#include "control/ElapsedTime.h"

CString ElapsedTime::Format(DWORD elapsedMs) {
    CString s;
    s.Format(L"%02d:%02d:%02d", static_cast<int>(elapsedMs / 3600000),
             static_cast<int>((elapsedMs / 60000) % 60), static_cast<int>((elapsedMs / 1000) % 60));
    return s;
}
