#pragma once

// One satellite as the receiver reports it in an epoch.
struct Satellite {
    static constexpr int kNoSignal = -1;

    int prn = 0;
    double elevationDeg = 0.0;
    double azimuthDeg = 0.0;
    // Carrier-to-noise in dB-Hz, or kNoSignal while the satellite is in view but not tracked.
    int snr = kNoSignal;
    bool used = false;

    bool tracked() const { return snr != kNoSignal; }
};
