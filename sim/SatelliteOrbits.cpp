#include "SatelliteOrbits.h"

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

// Radii and periods of the nominal orbits; GPS's are the numbers the GPS-only sky was
// first built on, and stay so that its stream stays the same.
constexpr std::array<SatelliteOrbits::Layout, 4> kLayouts{{
    // system              planes incl.  radius m      period s   sats numbers  by plane jitter
    {Constellation::GPS, 6, 55.0, 26'559'700.0, 43'082.05, 31, 1, 32, false, 12.0},
    // Slots 1-24 (reported as 65-88), eight to a plane.
    {Constellation::GLONASS, 3, 64.8, 25'508'000.0, 40'544.0, 24, 65, 88, true, 0.0},
    {Constellation::Galileo, 3, 56.0, 29'600'000.0, 50'682.0, 24, 1, 36, false, 2.0},
    // The medium-orbit satellites of the current generation: C19 to C46.
    {Constellation::BeiDou, 3, 55.0, 27'906'000.0, 46'393.0, 24, 19, 46, false, 2.0},
}};

// What tells one system's seeded draws from another's: 0 for GPS (see below).
std::uint64_t Salt(Constellation system) {
    return static_cast<std::uint64_t>(Constellations::Index(system));
}

} // namespace

const SatelliteOrbits::Layout& SatelliteOrbits::LayoutOf(Constellation system) {
    return kLayouts[Salt(system)];
}

SatelliteOrbits::SatelliteOrbits(const SeededNoise& noise, int count)
    : SatelliteOrbits(noise, LayoutOf(Constellation::GPS),
                      std::clamp(count, kMinSatellites, kMaxSatellites)) {}

SatelliteOrbits::SatelliteOrbits(const SeededNoise& noise, Constellation system)
    : SatelliteOrbits(noise, LayoutOf(system), LayoutOf(system).satellites) {}

// GPS draws with the second key 0, as it did before there were other systems, so its
// sky for a seed is what it always was.
SatelliteOrbits::SatelliteOrbits(const SeededNoise& noise, const Layout& layout, int count)
    : m_layout(&layout) {
    const std::uint64_t salt = Salt(layout.system);
    const std::vector<int> numbers = DrawNumbers(noise, count);
    const double rotation = kTwoPi * noise.Unit(SeededNoise::ConstellationRotation, 0, salt);
    const int planes = layout.planes;
    m_orbits.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Satellites are dealt round the planes, so the first planes get one more when
        // count is not a multiple of their number; GLONASS fills one plane after another.
        const int plane = layout.numberedByPlane ? i * planes / count : i % planes;
        const int slot = layout.numberedByPlane ? i - plane * count / planes : i / planes;
        const int slotsInPlane = count / planes + (plane < count % planes ? 1 : 0);
        Orbit orbit;
        orbit.prn = numbers[static_cast<std::size_t>(i)];
        orbit.ascendingNodeRad = rotation + plane * (kTwoPi / planes);
        const double planeShift =
            kTwoPi * noise.Unit(SeededNoise::PlanePhase, static_cast<std::uint64_t>(plane), salt);
        const double jitter =
            Geodesy::ToRadians(layout.slotJitterDeg) *
            noise.Symmetric(SeededNoise::SlotPhase, static_cast<std::uint64_t>(i), salt);
        orbit.phaseRad = planeShift + slot * (kTwoPi / slotsInPlane) + jitter;
        m_orbits.push_back(orbit);
    }
    std::sort(m_orbits.begin(), m_orbits.end(),
              [](const Orbit& a, const Orbit& b) { return a.prn < b.prn; });
}

// The first count numbers of a seeded shuffle of the layout's range, or the range in
// order where the numbers are slots.
std::vector<int> SatelliteOrbits::DrawNumbers(const SeededNoise& noise, int count) const {
    std::vector<int> numbers(
        static_cast<std::size_t>(m_layout->lastNumber - m_layout->firstNumber + 1));
    std::iota(numbers.begin(), numbers.end(), m_layout->firstNumber);
    if (!m_layout->numberedByPlane) {
        const std::uint64_t salt = Salt(m_layout->system);
        for (int i = static_cast<int>(numbers.size()) - 1; i > 0; --i) {
            const auto j = static_cast<int>(
                noise.Bits(SeededNoise::PrnShuffle, static_cast<std::uint64_t>(i), salt) %
                static_cast<std::uint64_t>(i + 1));
            std::swap(numbers[static_cast<std::size_t>(i)], numbers[static_cast<std::size_t>(j)]);
        }
    }
    numbers.resize(static_cast<std::size_t>(std::min(count, static_cast<int>(numbers.size()))));
    return numbers;
}

Vec3 SatelliteOrbits::PositionEcef(int index, double utcSeconds) const {
    const Orbit& orbit = m_orbits[static_cast<std::size_t>(index)];
    const double t = utcSeconds - kReferenceUtcS;
    const double meanMotion = kTwoPi / m_layout->periodS;
    const double u = std::fmod(orbit.phaseRad + meanMotion * t, kTwoPi);
    // The ascending node as seen from the rotating Earth drifts west by its rotation.
    const double node = std::fmod(orbit.ascendingNodeRad - kEarthRotationRadPerS * t, kTwoPi);
    const double inc = Geodesy::ToRadians(m_layout->inclinationDeg);

    const double cu = std::cos(u);
    const double su = std::sin(u);
    const double cn = std::cos(node);
    const double sn = std::sin(node);
    const double ci = std::cos(inc);
    const double si = std::sin(inc);
    return Vec3{cn * cu - sn * su * ci, sn * cu + cn * su * ci, su * si} * m_layout->orbitRadiusM;
}
