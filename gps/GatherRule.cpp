/*
 * Judges by the gap between reads and their size whether to gather.
 */
#include "gps/GatherRule.h"

bool GatherRule::AfterRead(DWORD ms, DWORD bytes) {
    // Unsigned subtraction keeps the gap right when the millisecond count wraps to zero.
    const DWORD gap = ms - m_lastMs;
    const bool paused = !m_read || gap >= kStillBusyMs;
    const bool close = !paused && gap < (m_gathering ? kStillBusyMs : kBusyGapMs);
    m_read = true;
    m_lastMs = ms;
    const bool full = bytes >= m_bufferSize;
    if (paused)
        m_tooFast = false;
    else if (m_gathering && full)
        m_tooFast = true;
    m_gathering = close && !full && !m_tooFast;
    return m_gathering;
}
