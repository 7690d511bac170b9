#pragma once

#include "GeodeticPosition.h"
#include "LookAngles.h"
#include "Vec3.h"

// WGS-84 conversions between Earth-centred, Earth-fixed coordinates and latitude,
// longitude and height, plus the local-horizon view of a point.
class Geodesy {
public:
    static constexpr double kSemiMajorAxisM = 6378137.0;
    static constexpr double kFlattening = 1.0 / 298.257223563;

    static Vec3 ToEcef(const GeodeticPosition& position);
    static GeodeticPosition FromEcef(const Vec3& ecef);

    // Elevation and azimuth of target as seen from observer (both given in ECEF;
    // observer also as geodetic, so its local axes need not be derived again).
    static LookAngles LookAnglesTo(const GeodeticPosition& observer, const Vec3& observerEcef,
                                   const Vec3& target);

    // The position reached by moving northM and eastM over the ground from origin;
    // a local flat-Earth step, good for the few kilometres a simulated drive covers.
    static GeodeticPosition Offset(const GeodeticPosition& origin, double northM, double eastM);

    static double ToRadians(double degrees);
    static double ToDegrees(double radians);
};
