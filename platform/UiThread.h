#pragma once
// Carries window operations to the UI thread. Two rules keep the UI thread and a worker from
// blocking each other: never hold a lock across Invoke, and the UI thread never waits for a
// worker without handling its messages meanwhile (PumpUntil).
#include <functional>

class UiThread {
public:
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
    // Handles UI messages until done() is true (UI thread only).
    static void PumpUntil(const std::function<bool()>& done);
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
