/*
 * Sample() appends readings at spaced intervals, and the two peak methods compare the start of the
 * run with its end. Using peaks over a third rather than single readings keeps one odd sample from
 * hiding growth.
 */
#include "load/MemoryTrend.h"

#include "load/LoadScale.h"

#include <algorithm>
#include <fstream>

#ifdef FIXORA_UNDER_SANITIZER
// From the sanitizer runtime's allocator interface (GCC does not ship its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t MemoryTrend::Now() {
#ifdef FIXORA_UNDER_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // The value follows in kB, hence the factor of 1024.
        if (key == "VmRSS:") {
            size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Drops the rest of the line so that the next word read is a key again.
        status.ignore(1 << 10, '\n');
    }
    return 0;
#endif
}

const char* MemoryTrend::What() {
    return UnderSanitizer() ? "heap in use" : "resident set";
}

void MemoryTrend::Sample(std::chrono::milliseconds period) {
    auto now = std::chrono::steady_clock::now();
    if (!m_samples.empty() && now - m_last < period)
        return;
    m_last = now;
    m_samples.push_back(Now());
}

size_t MemoryTrend::FirstThirdPeak() const {
    // Integer division: 10 samples give thirds of 3, so samples 0 to 2 count here, 7 to 9 in the
    // last third. Fewer than 3 samples give 0.
    const size_t third = m_samples.size() / 3;
    return third ? *std::max_element(m_samples.begin(), m_samples.begin() + third) : 0;
}

size_t MemoryTrend::LastThirdPeak() const {
    const size_t third = m_samples.size() / 3;
    return third ? *std::max_element(m_samples.end() - third, m_samples.end()) : 0;
}

std::string MemoryTrend::Describe() const {
    return std::string(What()) + " peaks " + std::to_string(FirstThirdPeak() >> 10) +
           " KiB in the first third, " + std::to_string(LastThirdPeak() >> 10) +
           " KiB in the last, over " + std::to_string(m_samples.size()) + " samples";
}
