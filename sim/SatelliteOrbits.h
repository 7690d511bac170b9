#pragma once

#include "SeededNoise.h"
#include "Vec3.h"

#include "nmea/Constellations.h"

#include <array>
#include <vector>

// One satellite system's circular orbits. GPS: six planes inclined 55 degrees, spaced
// 60 degrees apart, a period of half a sidereal day, so the sky repeats once a day as
// with the real one. GLONASS, Galileo and BeiDou (its medium orbits; its geostationary
// and inclined geosynchronous ones stand over Asia) fly three planes each, with their
// own inclination, height and period. The seed picks the numbers, the planes' rotation
// and the phases of the satellites in them; the layout itself is fixed.
class SatelliteOrbits {
public:
    static constexpr int kMinSatellites = 24;
    static constexpr int kMaxSatellites = 32;
    static constexpr int kDefaultSatellites = 31;
    static constexpr double kEarthRotationRadPerS = 7.2921151467e-5;
    // The systems that fly, in the order a multi-system receiver reports them. The handset's
    // receiver knows only GPS.
    static constexpr std::array<Constellation, 4> kSystems{
        Constellation::GPS, Constellation::GLONASS, Constellation::Galileo, Constellation::BeiDou};

    struct Layout {
        Constellation system;
        int planes;
        double inclinationDeg;
        double orbitRadiusM;
        double periodS;
        int satellites;  // how many fly, unless told otherwise (GPS only)
        int firstNumber; // the numbers they may carry, as reported
        int lastNumber;
        bool numberedByPlane; // GLONASS: slot numbers run plane by plane, not drawn
        double slotJitterDeg; // how far a satellite may stand from its even slot
    };

    static const Layout& LayoutOf(Constellation system);

    // GPS with count satellites (24 to 32).
    SatelliteOrbits(const SeededNoise& noise, int count);
    // Any system with its own number of satellites.
    SatelliteOrbits(const SeededNoise& noise, Constellation system);

    Constellation System() const { return m_layout->system; }
    int Size() const { return static_cast<int>(m_orbits.size()); }
    int Prn(int index) const { return m_orbits[static_cast<std::size_t>(index)].prn; }

    // Earth-fixed position of satellite index at utcSeconds (seconds since 1970).
    Vec3 PositionEcef(int index, double utcSeconds) const;

private:
    struct Orbit {
        int prn = 0;
        double ascendingNodeRad = 0.0;
        double phaseRad = 0.0;
    };

    SatelliteOrbits(const SeededNoise& noise, const Layout& layout, int count);
    std::vector<int> DrawNumbers(const SeededNoise& noise, int count) const;

    const Layout* m_layout;
    std::vector<Orbit> m_orbits;
};
