#pragma once

#include "nmea/Constellations.h"

#include <cstdint>

// One satellite as the receiver reports it in an epoch.
struct Satellite {
    static constexpr int kNoSignal = -1;
    static constexpr std::uint64_t kKeysPerSystem = 100;

    Constellation system = Constellation::GPS;
    int prn = 0; // the number as reported: GPS 1-32, GLONASS 65-96, Galileo and BeiDou from 1
    double elevationDeg = 0.0;
    double azimuthDeg = 0.0;
    // Carrier-to-noise in dB-Hz, or kNoSignal while the satellite is in view but not tracked.
    int snr = kNoSignal;
    bool used = false;

    bool Tracked() const { return snr != kNoSignal; }

    // Tells satellites apart across systems (Galileo 5 is not GPS 5) where seeded draws
    // are keyed on a satellite; a GPS satellite's key is its number.
    std::uint64_t Key() const {
        return static_cast<std::uint64_t>(prn) +
               kKeysPerSystem * static_cast<std::uint64_t>(Constellations::Index(system));
    }
};
