#pragma once

#include <cstdint>

// Deterministic noise for the simulation. Every value is a hash of the seed, a stream
// and a key, never the next draw of a generator: a value does not depend on how many
// others were taken before it, so a run stays reproducible whatever order the epochs,
// restarts and satellites are computed in.
class SeededNoise {
public:
    // One stream per use, so that changing one model never shifts another's numbers.
    enum Stream : std::uint64_t {
        PrnShuffle = 1,
        PlanePhase,
        SlotPhase,
        ConstellationRotation,
        SignalOffset,
        SignalJitter,
        Obstruction,
        PositionNorth,
        PositionEast,
        PositionUp,
        TtffSpread,
        AcquisitionOrder,
        TrackingDelay,
        PositionError,
        RestartBias,
    };

    explicit SeededNoise(std::uint64_t seed) : m_seed(seed) {}

    std::uint64_t Seed() const { return m_seed; }

    std::uint64_t Bits(Stream stream, std::uint64_t a, std::uint64_t b = 0) const;

    // Uniform in [0, 1).
    double Unit(Stream stream, std::uint64_t a, std::uint64_t b = 0) const;

    // Uniform in [-1, 1).
    double Symmetric(Stream stream, std::uint64_t a, std::uint64_t b = 0) const;

    // A value in [-1, 1] that drifts smoothly with t: hashed knots at whole t, eased in
    // between. Signal levels and position wander this way rather than jumping each epoch.
    double Smooth(Stream stream, std::uint64_t a, double t) const;

    // Standard normal (mean 0, deviation 1), by the Box-Muller transform of two uniform
    // values of the key; b picks one of independent values for the same key.
    double Gaussian(Stream stream, std::uint64_t a, std::uint64_t b = 0) const;

private:
    std::uint64_t m_seed;
};
