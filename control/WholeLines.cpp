/*
 * Tracks where the last whole line ends and where the next byte goes, so a broken line can be cut
 * off.
 */
#include "control/WholeLines.h"

#include <algorithm>

void WholeLines::Begin(std::int64_t position) {
    m_lineEnd = m_end = position < 0 ? -1 : position;
    m_inLine = false;
    m_cutPending = false;
}

void WholeLines::Wrote(std::size_t size, bool ends) {
    if (m_end >= 0)
        m_end += static_cast<std::int64_t>(size);
    m_inLine = !ends;
    if (ends)
        m_lineEnd = m_end;
}

void WholeLines::Broke() {
    m_inLine = false;
    m_cutPending = true;
}

void WholeLines::Unwrite(std::size_t bytes) {
    if (bytes == 0 || m_end < 0)
        return;
    // Clamped at the file's start: taking back 50 bytes from offset 30 gives 0.
    m_lineEnd = m_end - std::min(static_cast<std::int64_t>(bytes), m_end);
    m_inLine = false;
    m_cutPending = true;
}

bool WholeLines::CutBack(const Shorten& shorten) {
    // With no known position nothing can be cut, so the flag is cleared and writing goes on.
    if (m_lineEnd < 0) {
        m_cutPending = false;
        return true;
    }
    if (!shorten(m_lineEnd))
        return false;
    m_end = m_lineEnd;
    m_cutPending = false;
    return true;
}
