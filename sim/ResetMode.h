#pragma once

#include <optional>
#include <string_view>

// The reset configuration of a navigation-initialisation sentence: the last field of
// $PSRF101, one bit per mode.
enum class ResetMode {
    Hot = 1,
    Warm = 2,
    Cold = 4,
    ClearMemory = 8,
};

inline std::optional<ResetMode> resetModeFromConfig(long config) {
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

inline std::string_view resetModeName(ResetMode mode) {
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
