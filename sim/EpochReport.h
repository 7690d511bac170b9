#pragma once

#include "DilutionOfPrecision.h"
#include "GeodeticPosition.h"
#include "Satellite.h"

#include <cstdint>
#include <vector>

// Everything one epoch's sentences say, gathered before any of them is written.
struct EpochReport {
    static constexpr int kNoFix = 1;
    static constexpr int kFix2D = 2;
    static constexpr int kFix3D = 3;

    std::int64_t utcMs = 0; // milliseconds since 1970
    int fixMode = kNoFix;
    GeodeticPosition position;
    double speedKnots = 0.0;
    double courseDeg = 0.0;
    // In view, by system, then number: GPS only at most 12; with GN talkers all of them.
    std::vector<Satellite> satellites;
    DilutionOfPrecision dop;

    bool HasFix() const { return fixMode != kNoFix; }
    int UsedCount() const {
        int n = 0;
        for (const Satellite& s : satellites) {
            n += s.used ? 1 : 0;
        }
        return n;
    }
};
