#pragma once
// Caches a thread keeps of Qt's objects (fonts, laid-out text) must not outlive the
// application: the UI thread's are emptied as the application goes, not at the thread's exit
// after it.
class ThreadCaches {
public:
    // Has clear run as the application goes, when called on the application's thread; only the
    // first call with a given flag (a thread_local of the cache's own) registers it.
    static void ClearWithApplication(bool& registered, void (*clear)());
};
