#pragma once

#include "gps/ReceiverFamily.h"

#include <cstddef>
#include <optional>
#include <string_view>

// The reset configuration of a navigation-initialisation sentence: the last field of
// $PSRF101, one bit per mode. The restart model, the --boot option and the TTFF log speak of
// restarts in these terms whatever family's command asked for one.
enum class ResetMode {
    Hot = 1,
    Warm = 2,
    Cold = 4,
    ClearMemory = 8,
};

inline std::optional<ResetMode> ResetModeFromConfig(long config) {
    switch (config) {
    case 1:
        return ResetMode::Hot;
    case 2:
        return ResetMode::Warm;
    case 4:
        return ResetMode::Cold;
    case 8:
        return ResetMode::ClearMemory;
    default:
        return std::nullopt;
    }
}

// The reset of a restart command of any family, by the mode list's item it stands for.
inline ResetMode ResetModeOf(RestartMode mode) {
    constexpr ResetMode kByItem[4] = {ResetMode::Hot, ResetMode::Warm, ResetMode::Cold,
                                      ResetMode::ClearMemory};
    return kByItem[static_cast<std::size_t>(mode) & 3];
}

// The mode list's item a reset stands for: the inverse of resetModeOf.
inline RestartMode RestartModeOf(ResetMode mode) {
    switch (mode) {
    case ResetMode::Hot:
        return RestartMode::Hot;
    case ResetMode::Warm:
        return RestartMode::Warm;
    case ResetMode::Cold:
        return RestartMode::Cold;
    case ResetMode::ClearMemory:
        break;
    }
    return RestartMode::ClearMemory;
}

inline std::string_view ResetModeName(ResetMode mode) {
    switch (mode) {
    case ResetMode::Hot:
        return "hot";
    case ResetMode::Warm:
        return "warm";
    case ResetMode::Cold:
        return "cold";
    case ResetMode::ClearMemory:
        return "clear";
    }
    return "?";
}
