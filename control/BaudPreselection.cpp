/*
 * Keeps one process-wide list index that overrides the caller's default.
 */
#include "control/BaudPreselection.h"

#include <atomic>

namespace {
std::atomic<int> g_index{-1};
} // namespace

void BaudPreselection::Set(int listIndex) {
    g_index.store(listIndex);
}

int BaudPreselection::ListIndex(int listDefault) {
    const int index = g_index.load();
    // 0 counts as a choice; any negative gives listDefault.
    return index >= 0 ? index : listDefault;
}
