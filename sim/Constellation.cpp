#include "Constellation.h"

#include "Geodesy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The orbits are propagated from this moment (the start of GPS time) so that the
// angles stay small numbers whatever date is simulated.
constexpr double kReferenceUtcS = 315'964'800.0;

} // namespace

Constellation::Constellation(const SeededNoise& noise, int count) {
    count = std::clamp(count, kMinSatellites, kMaxSatellites);

    // PRNs: a seeded shuffle of 1..32, of which the first count fly.
    std::array<int, kMaxSatellites> prns{};
    std::iota(prns.begin(), prns.end(), 1);
    for (int i = kMaxSatellites - 1; i > 0; --i) {
        const auto j =
            static_cast<int>(noise.bits(SeededNoise::PrnShuffle, static_cast<std::uint64_t>(i)) %
                             static_cast<std::uint64_t>(i + 1));
        std::swap(prns[static_cast<std::size_t>(i)], prns[static_cast<std::size_t>(j)]);
    }

    const double rotation = kTwoPi * noise.unit(SeededNoise::ConstellationRotation, 0);
    m_orbits.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int plane = i % kPlanes;
        const int slot = i / kPlanes;
        // Satellites are dealt round the planes, so the first planes get one more when
        // count is not a multiple of six.
        const int slotsInPlane = count / kPlanes + (plane < count % kPlanes ? 1 : 0);
        Orbit orbit;
        orbit.prn = prns[static_cast<std::size_t>(i)];
        orbit.ascendingNodeRad = rotation + plane * (kTwoPi / kPlanes);
        const double planeShift =
            kTwoPi * noise.unit(SeededNoise::PlanePhase, static_cast<std::uint64_t>(plane));
        const double jitter =
            Geodesy::toRadians(12.0) *
            noise.symmetric(SeededNoise::SlotPhase, static_cast<std::uint64_t>(i));
        orbit.phaseRad = planeShift + slot * (kTwoPi / slotsInPlane) + jitter;
        m_orbits.push_back(orbit);
    }
    std::sort(m_orbits.begin(), m_orbits.end(),
              [](const Orbit& a, const Orbit& b) { return a.prn < b.prn; });
}

Vec3 Constellation::positionEcef(int index, double utcSeconds) const {
    const Orbit& orbit = m_orbits[static_cast<std::size_t>(index)];
    const double t = utcSeconds - kReferenceUtcS;
    const double meanMotion = kTwoPi / kPeriodS;
    const double u = std::fmod(orbit.phaseRad + meanMotion * t, kTwoPi);
    // The ascending node as seen from the rotating Earth drifts west by its rotation.
    const double node = std::fmod(orbit.ascendingNodeRad - kEarthRotationRadPerS * t, kTwoPi);
    const double inc = Geodesy::toRadians(kInclinationDeg);

    const double cu = std::cos(u);
    const double su = std::sin(u);
    const double cn = std::cos(node);
    const double sn = std::sin(node);
    const double ci = std::cos(inc);
    const double si = std::sin(inc);
    return Vec3{cn * cu - sn * su * ci, sn * cu + cn * su * ci, su * si} * kOrbitRadiusM;
}
