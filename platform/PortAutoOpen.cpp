/*
 * Keeps one process-wide flag, false until Set, atomic across threads.
 */
#include "PortAutoOpen.h"

#include <atomic>

namespace {
std::atomic<bool> g_open{false};
} // namespace

void PortAutoOpen::Set(bool open) {
    g_open.store(open);
}

bool PortAutoOpen::Requested() {
    return g_open.load();
}
