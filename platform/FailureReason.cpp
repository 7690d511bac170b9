#include "FailureReason.h"

#include "ProgramName.h"

#include <cstdio>

namespace {
// Per thread, as the failure codes are: a box shown on the reader thread must not pick up
// a reason the UI thread recorded meanwhile.
thread_local std::string t_reason;
} // namespace

void FailureReason::Report(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", ProgramName::Get(), reason.c_str());
    t_reason = reason;
}

std::string FailureReason::Take() {
    std::string reason;
    reason.swap(t_reason);
    return reason;
}
