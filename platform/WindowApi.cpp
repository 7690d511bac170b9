/*
 * Holds the foreground window in atomics that any thread may read, with an override for tests, and
 * ends the Qt event loop on request.
 */
#include "WindowApi.h"

#include <QCoreApplication>

#include <atomic>

namespace {
std::atomic<HWND> g_foreground{nullptr};
std::atomic<bool> g_testForegroundSet{false};
std::atomic<HWND> g_testForeground{nullptr};
} // namespace

HWND GetForegroundWindow() {
    // A flag of its own lets a test state that no window is in front, which a null handle alone
    // could not express.
    if (g_testForegroundSet.load())
        return g_testForeground.load();
    return g_foreground.load();
}

void NoteForegroundWindow(HWND h) {
    g_foreground.store(h);
}

void NoteWindowGone(HWND h) {
    // Cleared only if it is still h, so a newer window stays. A failed exchange overwrites
    // expected, hence the second assignment.
    HWND expected = h;
    g_foreground.compare_exchange_strong(expected, nullptr);
    expected = h;
    g_testForeground.compare_exchange_strong(expected, nullptr);
}

void SetTestForegroundWindow(HWND h) {
    g_testForeground.store(h);
    g_testForegroundSet.store(true);
}

void ClearTestForegroundWindow() {
    g_testForegroundSet.store(false);
    g_testForeground.store(nullptr);
}

void PostQuitMessage(int exitCode) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued, so that it also ends a loop that has not started yet.
    QMetaObject::invokeMethod(
        app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
