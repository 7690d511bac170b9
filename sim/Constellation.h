#pragma once

#include "SeededNoise.h"
#include "Vec3.h"

#include <vector>

// A GPS-like constellation of circular orbits: six planes inclined 55 degrees, spaced
// 60 degrees apart, a period of half a sidereal day, so the sky repeats once a day as
// with the real one. The seed picks the PRNs, the planes' rotation and the phases of
// the satellites in them; the layout itself is fixed.
class Constellation {
public:
    static constexpr int kMinSatellites = 24;
    static constexpr int kMaxSatellites = 32;
    static constexpr int kDefaultSatellites = 31;
    static constexpr int kPlanes = 6;
    static constexpr double kInclinationDeg = 55.0;
    static constexpr double kOrbitRadiusM = 26'559'700.0;
    static constexpr double kPeriodS = 43'082.05;
    static constexpr double kEarthRotationRadPerS = 7.2921151467e-5;

    Constellation(const SeededNoise& noise, int count);

    int size() const { return static_cast<int>(m_orbits.size()); }
    int prn(int index) const { return m_orbits[static_cast<std::size_t>(index)].prn; }

    // Earth-fixed position of satellite index at utcSeconds (seconds since 1970).
    Vec3 positionEcef(int index, double utcSeconds) const;

private:
    struct Orbit {
        int prn = 0;
        double ascendingNodeRad = 0.0;
        double phaseRad = 0.0;
    };

    std::vector<Orbit> m_orbits;
};
