#pragma once
// Marks an operation on the UI thread that waits (for the reader to end, for a message box) and
// so must not be entered again from what its wait delivers: a second entry while the first is
// under way is refused, and the refused caller does nothing. The first finishes with its state
// as it left it. UI thread only.
class ReentryGuard {
public:
    // Held for the length of one entry; Entered() says whether it was let in.
    class Scope {
    public:
        explicit Scope(ReentryGuard& guard) : m_guard(guard), m_entered(!guard.m_busy) {
            if (m_entered)
                m_guard.m_busy = true;
        }
        ~Scope() {
            if (m_entered)
                m_guard.m_busy = false;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool Entered() const { return m_entered; }

    private:
        ReentryGuard& m_guard;
        bool m_entered;
    };

    bool Busy() const { return m_busy; }

private:
    bool m_busy = false;
};
