#pragma once

// Where an observer sees a target: degrees above the horizon, degrees clockwise from north.
struct LookAngles {
    double elevationDeg = 0.0;
    double azimuthDeg = 0.0;
};
