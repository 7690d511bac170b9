#pragma once
// One epoch of a receiver's output as numbers, for other programs: what its GGA, RMC, GSA and
// GSV sentences of one time say, each value absent where no sentence gave it (or gave one that
// cannot be true). Positions in decimal degrees, heights in metres, speed in m/s.
#include "nmea/Constellations.h"

#include <optional>
#include <string>
#include <vector>

struct SatelliteValue {
    Constellation constellation = Constellation::GPS;
    int svid = 0; // the number within its constellation
    std::optional<int> elevationDeg;
    std::optional<int> azimuthDeg;
    std::optional<int> snrDbHz;
    bool used = false;
};

struct EpochValues {
    std::string talker;              // of the epoch's GGA or RMC: "GP", "GN", ...
    std::optional<std::string> time; // ISO 8601 UTC, once a date is known
    int mode = 0;                    // 0 unknown, 1 no fix, 2 2D, 3 3D
    std::optional<int> quality;      // GGA fix quality
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitudeMsl;
    std::optional<double> geoidSeparation;
    std::optional<double> speedMps;
    std::optional<double> trackDeg;
    std::optional<int> satellitesUsed; // GGA's count
    std::optional<double> hdop;
    std::optional<double> pdop;
    std::optional<double> vdop;
    bool satellitesSeen = false; // a GSV of this epoch was read
    std::vector<SatelliteValue> satellites;
    std::optional<std::string> version; // the receiver's version text, once it has sent one
};
