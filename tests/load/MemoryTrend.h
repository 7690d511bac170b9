#pragma once
// Samples the memory the process uses while a load runs, to tell a steady state from growth.
// A normal build reads the resident set; a sanitizer build reads the heap in use, since the
// sanitizers' own quarantine and shadow memory grow the resident set by design.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class MemoryTrend {
public:
    // Takes a sample when the last one is at least the period old.
    void Sample(std::chrono::milliseconds period = std::chrono::milliseconds(200));
    size_t Samples() const { return m_samples.size(); }
    // Highest sample of the first and of the last third, in bytes.
    size_t FirstThirdPeak() const;
    size_t LastThirdPeak() const;
    std::string Describe() const;
    static const char* What();

private:
    static size_t Now();
    std::vector<size_t> m_samples;
    std::chrono::steady_clock::time_point m_last{};
};
