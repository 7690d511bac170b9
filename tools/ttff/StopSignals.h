#pragma once
// The signals that end fixora-ttff's work early, caught rather than obeyed at once, so that
// the starts measured so far are written before it ends with 128 + the signal's number:
// SIGINT (Ctrl-C), SIGTERM and SIGHUP (a dropped ssh session ends a campaign as Ctrl-C does).
// A file that reaches its size limit, or a reader of standard output that went away (SIGXFSZ,
// SIGPIPE), is a failed write to report, not a reason to die with the starts unwritten.
#include <atomic>

class StopSignals {
public:
    static void Catch();
    // The last stop signal caught, 0 while none was: the campaign looks at it as it reads.
    static const std::atomic<int>& Stop();
    // Every signal caught so far, so that a report write waiting on a reader gives up on the
    // next one.
    static const std::atomic<int>& Count();
    static bool Caught() { return Stop().load() != 0; }
    // 128 + the signal's number: 130 after Ctrl-C.
    static int ExitStatus() { return 128 + Stop().load(); }
};
