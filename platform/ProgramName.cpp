/*
 * Shares one atomic name pointer between threads; the text itself isn't copied.
 */
#include "ProgramName.h"

#include <atomic>

namespace {
std::atomic<const char*> g_name{"fixora"};
} // namespace

void ProgramName::Set(const char* name) {
    g_name.store(name);
}

const char* ProgramName::Get() {
    return g_name.load();
}
