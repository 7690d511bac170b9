/*
 * Hashes the seed, a stream and two keys into 64 bits, then shapes them into uniform, symmetric,
 * smooth or normal values. Nothing is stored between calls, so equal arguments give equal results.
 * Every shape rests on Bits, and a change there alters all of them.
 */
#include "SeededNoise.h"

#include <cmath>
#include <numbers>

namespace {

// The splitmix64 finaliser: cheap, and every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

std::uint64_t SeededNoise::Bits(Stream stream, std::uint64_t a, std::uint64_t b) const {
    return Mix(Mix(Mix(m_seed ^ Mix(stream)) ^ a) ^ b);
}

double SeededNoise::Unit(Stream stream, std::uint64_t a, std::uint64_t b) const {
    // 53 random bits fill a double's mantissa exactly.
    return static_cast<double>(Bits(stream, a, b) >> 11) * 0x1.0p-53;
}

double SeededNoise::Symmetric(Stream stream, std::uint64_t a, std::uint64_t b) const {
    return 2.0 * Unit(stream, a, b) - 1.0;
}

double SeededNoise::Smooth(Stream stream, std::uint64_t a, double t) const {
    // At t = 2.25 the knots are 2 and 3 and ease is about 0.15. The cosine is flat at each knot,
    // so neighbouring stretches join without a kink.
    const double knot = std::floor(t);
    const double f = t - knot;
    const auto k = static_cast<std::int64_t>(knot);
    const double from = Symmetric(stream, a, static_cast<std::uint64_t>(k));
    const double to = Symmetric(stream, a, static_cast<std::uint64_t>(k + 1));
    const double ease = 0.5 - 0.5 * std::cos(f * std::numbers::pi);
    return from + (to - from) * ease;
}

// Keys 2b and 2b + 1 keep the two uniform draws apart, and apart from those of the next b.
double SeededNoise::Gaussian(Stream stream, std::uint64_t a, std::uint64_t b) const {
    // 1 - unit is in (0, 1], so the logarithm is finite.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - Unit(stream, a, 2 * b)));
    return radius * std::cos(2.0 * std::numbers::pi * Unit(stream, a, 2 * b + 1));
}
