#pragma once
// The areas of each window that wait for a paint. Any thread adds to a window's area; the
// first addition since the window's last paint asks the UI thread, once, to paint it, and
// every later one only widens the area. So a stream that invalidates a page many times a
// frame costs one hand-over to the UI thread and one paint a frame, not one of each per call.
// Windows are named by their handle and never reached through it here: a window may be gone
// by the time its paint is due.
#include <QRect>
#include <QRegion>

#include <cstdint>

class NativeWindow;

class PendingPaints {
public:
    struct Area {
        bool whole = false; // the whole window, whatever region says
        QRegion region;
        bool Empty() const { return !whole && region.isEmpty(); }
    };

    // Adds rect (nullptr: the whole window) to h's area; any thread. The first addition since
    // the last Take has the UI thread call NativeWindow::SchedulePaint on h.
    static void Invalidate(NativeWindow* h, const QRect* rect);
    // h's next paint is due already (UI thread): Invalidate does not ask for one until the
    // next Take.
    static void Expect(NativeWindow* h);
    // Takes h's area for a paint (UI thread); the next Invalidate asks for a paint again.
    static Area Take(NativeWindow* h);
    // h has gone (UI thread): what it had waiting goes too.
    static void Forget(NativeWindow* h);
    // Invalidations of h so far, for tests that count what a sentence asks for.
    static uint64_t Invalidations(NativeWindow* h);
};
