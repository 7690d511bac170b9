#pragma once

#include "ReceiverCommand.h"

#include "gps/ReceiverFamily.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// A line of the --ttff-log: for each first fix after a restart, the mode, its reset bits, the
// simulated TTFF, the wall-clock time from the command's arrival to the fix going out, and
// both of those instants on the system clock (ms since 1970, UTC), so that a campaign's
// starts can be matched with the receiver's record by time as well as by order:
//   MODE RESETCFG SIM_MS WALL_MS ARRIVED_UTC_MS FIX_UTC_MS
class TtffLog {
public:
    // fixOut is when the fix goes out; wallMs after the command arrived.
    static std::string Line(RestartMode mode, std::int64_t simMs, std::int64_t wallMs,
                            std::chrono::system_clock::time_point fixOut) {
        const auto fixUtcMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(fixOut.time_since_epoch())
                .count();
        char text[160];
        const int n = std::snprintf(text, sizeof text, "%s %s %lld %lld %lld %lld\n",
                                    std::string(ReceiverFamily::RestartModeName(mode)).c_str(),
                                    std::string(ReceiverCommand::ResetConfig(mode)).c_str(),
                                    static_cast<long long>(simMs), static_cast<long long>(wallMs),
                                    static_cast<long long>(fixUtcMs - wallMs),
                                    static_cast<long long>(fixUtcMs));
        return std::string(text, static_cast<std::size_t>(n));
    }
};
