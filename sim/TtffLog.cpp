/*
 * Formats one first-fix record as a line of text, working the command's arrival back from the fix.
 */
#include "TtffLog.h"

#include <cstdio>

std::string TtffLog::line(ResetMode mode, std::int64_t simMs, std::int64_t wallMs,
                          std::chrono::system_clock::time_point fixOut) {
    // With the fix at 50000 ms and wallMs 1600, the arrival is written as 48400.
    const auto fixUtcMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(fixOut.time_since_epoch()).count();
    char text[160];
    const int n = std::snprintf(
        text, sizeof text, "%s %d %lld %lld %lld %lld\n", std::string(resetModeName(mode)).c_str(),
        static_cast<int>(mode), static_cast<long long>(simMs), static_cast<long long>(wallMs),
        static_cast<long long>(fixUtcMs - wallMs), static_cast<long long>(fixUtcMs));
    return std::string(text, static_cast<std::size_t>(n));
}
