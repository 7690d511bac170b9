#pragma once
// Why the last operation on this thread failed, in words: the reason behind a message box's
// short handset text. A window started from a desktop menu has no terminal, so the reason
// printed on standard error is also kept here and shown as the box's details.
#include <string>

class FailureReason {
public:
    // Prints "<program>: <reason>" on standard error and keeps the reason for this thread.
    static void Report(const std::string& reason);
    // The reason kept since the last Take on this thread, or empty; forgets it.
    static std::string Take();
};
