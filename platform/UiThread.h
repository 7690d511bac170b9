#pragma once
// Carries window operations to the UI thread. Two rules keep the UI thread and a worker from
// blocking each other: never hold a lock across Invoke, and the UI thread never waits for a
// worker without handling its messages meanwhile (PumpUntil).
//
// A third keeps a waiting handler from being re-entered. Every wait on the UI thread (a message
// box, the close's wait for the reader, a send to a receiver that stopped reading, whose bytes
// the port's writer thread holds meanwhile) runs an event loop, and that loop delivers whatever
// is queued. So a handler puts its own state in order before it waits, a wait
// that must not take the user's clicks pumps with Input::Held (they stay queued and are handled,
// in order, once the wait is over), and an operation that waits is guarded (ReentryGuard) so
// that nothing its wait delivers can enter it again half done. Work other threads post still
// runs in every wait, so a worker that waits for the UI thread is never left hanging.
#include <functional>

class UiThread {
public:
    // Whether a pump delivers the user's input (clicks, keys) or leaves it queued for later.
    enum class Input { Delivered, Held };

    // Called once on the UI thread after the Qt application is made.
    static void Init();
    // True on the thread that runs the message loop, and anywhere while there is none.
    static bool IsUiThread();
    // Runs fn on the UI thread and waits for it; runs it at once when already there or when no
    // message loop exists (objects without windows).
    static void Invoke(const std::function<void()>& fn);
    // Queues fn for the UI thread and returns at once; runs it at once when no loop exists.
    static void Post(std::function<void()> fn);
    // Runs fn on the UI thread once ms milliseconds have passed; at once when no loop exists.
    static void PostAfter(int ms, std::function<void()> fn);
    // Handles UI messages until done() is true (UI thread only). With Input::Held, timers,
    // paints and posted work run, and the user's input waits until the pump has ended.
    static void PumpUntil(const std::function<bool()>& done, Input input = Input::Delivered);
    // Handles whatever UI messages are queued now.
    static void ProcessPending();
    // Runs the work other threads have posted so far, and nothing else (UI thread only).
    static void RunPosted();

    template <class R> static R Call(const std::function<R()>& fn) {
        R r{};
        Invoke([&] { r = fn(); });
        return r;
    }
};
