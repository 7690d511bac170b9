#include "PaintDamage.h"

#include <algorithm>

namespace {
QRect Bounds(const DrawnCall& call) {
    return QRect(call.left, call.top, call.right - call.left, call.bottom - call.top);
}
} // namespace

QRegion PaintDamage::Difference(const DrawnCalls& before, const DrawnCalls& now) {
    std::size_t head = 0;
    const std::size_t shorter = std::min(before.size(), now.size());
    while (head < shorter && before[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::size_t beforeEnd = before.size() - tail;
    const std::size_t nowEnd = now.size() - tail;
    QRegion changed;
    if (before.size() == now.size()) {
        // Call i of one is drawn where call i of the other was: only the pairs that differ
        // change any pixel.
        for (std::size_t i = head; i < beforeEnd; ++i) {
            if (before[i] == now[i])
                continue;
            changed += Bounds(before[i]);
            changed += Bounds(now[i]);
        }
        return changed;
    }
    for (std::size_t i = head; i < beforeEnd; ++i)
        changed += Bounds(before[i]);
    for (std::size_t i = head; i < nowEnd; ++i)
        changed += Bounds(now[i]);
    return changed;
}

QRegion PaintDamage::Due(DrawnCalls& sketch) {
    // Swapped, so that the caller's next calls go into the storage of the last sketch.
    m_sketch.swap(sketch);
    sketch.clear();
    m_sketchDifference = Difference(m_shown, m_sketch);
    m_sketchKept = true;
    return m_sketchDifference + m_stale;
}

QRegion PaintDamage::DifferenceFromShown(const DrawnCalls& now) const {
    // Nearly always the paint draws what its sketch drew: comparing the calls costs less
    // than finding their difference again.
    if (m_sketchKept && now == m_sketch)
        return m_sketchDifference;
    return Difference(m_shown, now);
}

void PaintDamage::Painted(const QRegion& region, const QRect& window, DrawnCalls&& now) {
    // Outside region the screen still shows the calls of before: wherever now draws
    // differently there, it is stale until painted.
    if (m_known)
        m_stale = (m_stale + DifferenceFromShown(now)) - region;
    m_stale &= window;
    if (!m_known && (QRegion(window) - region).isEmpty())
        m_known = true;
    m_shown = std::move(now);
    m_sketch.clear();
    m_sketchKept = false;
}

void PaintDamage::Forget() {
    m_shown.clear();
    m_sketch.clear();
    m_sketchKept = false;
    m_stale = QRegion();
    m_known = false;
}
