#pragma once

#include "Satellite.h"

#include <optional>
#include <vector>

// Dilution of precision from the geometry of the satellites used in a fix.
struct DilutionOfPrecision {
    static constexpr double kMax = 99.9;

    double pdop = kMax;
    double hdop = kMax;
    double vdop = kMax;

    // From the used satellites: a 3D solution (position and clock) needs four, a 2D
    // one (height held) three. Empty when there are too few or they lie in one plane.
    static std::optional<DilutionOfPrecision> Compute(const std::vector<Satellite>& satellites,
                                                      bool threeD);
};
