#pragma once

#include "GeodeticPosition.h"
#include "Satellite.h"
#include "SatelliteOrbits.h"
#include "SeededNoise.h"

#include <cstddef>
#include <vector>

// The sky over the receiver: which satellites of a constellation stand above the
// horizon, where, and how strong their signal is. A satellite below kTrackingMaskDeg,
// or low behind the seeded obstruction (a building on one side), is in view but not
// tracked, as a real receiver lists satellites it expects but cannot hear.
class SkyView {
public:
    static constexpr std::size_t kMaxInView = 12;
    static constexpr double kTrackingMaskDeg = 5.0;
    // A receiver of four systems lists only what stands above its elevation mask: some
    // 25 to 35 satellites, where everything above the horizon would be nearer 40.
    static constexpr double kMultiSystemMaskDeg = 10.0;
    static constexpr double kObstructionWidthDeg = 40.0;
    static constexpr double kObstructionHeightDeg = 18.0;

    explicit SkyView(const SeededNoise& noise);

    // The constellation's satellites above the horizon at utcSeconds, by number, with
    // their nominal signal, appended to into.
    void AddVisible(const SatelliteOrbits& constellation, const GeodeticPosition& receiver,
                    double utcSeconds, std::vector<Satellite>& into) const;

    // Keeps at most max satellites, the highest ones, and puts them back in order of
    // system, then number.
    static void KeepHighest(std::vector<Satellite>& satellites, std::size_t max);

private:
    int SignalLevel(const Satellite& sat, double utcSeconds) const;
    bool Obstructed(double elevationDeg, double azimuthDeg) const;

    SeededNoise m_noise;
    double m_obstructionAzimuthDeg;
};
