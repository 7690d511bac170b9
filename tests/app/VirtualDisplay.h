#pragma once
// A virtual X server for tests that drive the real program as a user does, with real input
// events: Xvfb on a display number of its own, and xdotool for the pointer. Available() is
// false (and the test skips) where either is not installed.
#include <string>
#include <vector>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool Available() const { return m_display >= 0; }
    // ":N", for the DISPLAY of a program started on it.
    std::string Name() const { return ":" + std::to_string(m_display); }
    // Visible top-level windows with this exact title, in no particular order.
    std::vector<std::string> Windows(const std::string& title) const;
    // Waits until at least count such windows are shown; returns them (fewer on time-out).
    std::vector<std::string> WaitForWindows(const std::string& title, size_t count,
                                            int timeoutMs) const;
    // Clicks button 1 at (x, y) of the window, `times` times with no delay between: the
    // clicks are queued before the program handles the first.
    void Click(const std::string& window, int x, int y, int times = 1) const;

private:
    // Starts Xvfb on that display; leaves the display unavailable if it cannot have it.
    void Start(int display);
    std::string Xdotool(const std::string& args) const;

    int m_display = -1;
    int m_pid = -1;
};
