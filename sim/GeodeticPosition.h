#pragma once

// A position on the WGS-84 ellipsoid: degrees north and east, metres above the ellipsoid.
struct GeodeticPosition {
    double latitudeDeg = 0.0;
    double longitudeDeg = 0.0;
    double heightM = 0.0;
};
