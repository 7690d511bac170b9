#pragma once
// What a window that paints itself has on screen, drawing call by drawing call, so that a
// repaint need only put down the pixels that differ. Its paint handler still draws the whole
// window every time; each call made on its device context is kept as the pixels it may touch
// and a key of everything that decides what it puts there. Outside the bounds of the calls
// that differ from the last paint's, the same calls draw in the same order, so the pixels
// there are already right.
//
// Two passes make one repaint: a sketch (the handler run without a painter) finds the region
// to ask Qt for; the paint Qt then makes draws only the calls that reach into its region. If
// the window's state moved between the two, what the paint left out is kept as stale and
// painted next.
#include "DrawnCall.h"

#include <QRect>
#include <QRegion>

class PaintDamage {
public:
    // Where now draws other pixels than before: set aside the calls both have in common at
    // the start and at the end; of the rest, lists of one length differ where the calls at
    // one place differ, and lists of two lengths everywhere their rest draws.
    static QRegion Difference(const DrawnCalls& before, const DrawnCalls& now);

    // Whether every pixel of the window has been painted since the window was made or
    // forgotten: until then there is no "before" to compare with.
    bool Known() const { return m_known; }
    // What a repaint must cover to show a sketch's calls: the difference from what is on
    // screen, and what earlier paints left stale. The sketch is kept until the paint, and
    // sketch is left empty.
    QRegion Due(DrawnCalls& sketch);
    // A paint put down now inside region (window: the window's rectangle).
    void Painted(const QRegion& region, const QRect& window, DrawnCalls&& now);
    bool HasStale() const { return !m_stale.isEmpty(); }
    // The pixels on screen are no longer the last paint's (the window was hidden).
    void Forget();

private:
    // The difference of now from the calls on screen: the sketch's, when now is the sketch.
    QRegion DifferenceFromShown(const DrawnCalls& now) const;

    DrawnCalls m_shown;
    // The last sketch since the last paint, and its difference from m_shown.
    DrawnCalls m_sketch;
    QRegion m_sketchDifference;
    bool m_sketchKept = false;
    QRegion m_stale;
    bool m_known = false;
};
