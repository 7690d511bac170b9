#pragma once

#include "Constellation.h"
#include "GeodeticPosition.h"
#include "Satellite.h"
#include "SeededNoise.h"

#include <cstddef>
#include <vector>

// The sky over the receiver: which satellites of the constellation stand above the
// horizon, where, and how strong their signal is. A satellite below kTrackingMaskDeg,
// or low behind the seeded obstruction (a building on one side), is in view but not
// tracked, as a real receiver lists satellites it expects but cannot hear.
class SkyView {
public:
    static constexpr std::size_t kMaxInView = 12;
    static constexpr double kTrackingMaskDeg = 5.0;
    static constexpr double kObstructionWidthDeg = 40.0;
    static constexpr double kObstructionHeightDeg = 18.0;

    SkyView(const Constellation& constellation, const SeededNoise& noise);

    // All satellites above the horizon at utcSeconds, by PRN, with their nominal signal.
    std::vector<Satellite> visible(const GeodeticPosition& receiver, double utcSeconds) const;

    // Keeps at most max satellites, the highest ones, and puts them back in PRN order.
    static void keepHighest(std::vector<Satellite>& satellites, std::size_t max);

private:
    int signalLevel(int prn, double elevationDeg, double azimuthDeg, double utcSeconds) const;
    bool obstructed(double elevationDeg, double azimuthDeg) const;

    const Constellation& m_constellation;
    SeededNoise m_noise;
    double m_obstructionAzimuthDeg;
};
