#pragma once

#include <array>
#include <cstdint>

// The satellite systems the receiver can track, in the order a multi-system receiver
// reports them. The handset's receiver knows only GPS.
enum class GnssSystem : std::uint8_t {
    Gps,
    Glonass,
    Galileo,
    BeiDou,
};

inline constexpr std::array<GnssSystem, 4> kGnssSystems{GnssSystem::Gps, GnssSystem::Glonass,
                                                        GnssSystem::Galileo, GnssSystem::BeiDou};

inline constexpr std::uint64_t GnssIndex(GnssSystem system) {
    return static_cast<std::uint64_t>(system);
}
