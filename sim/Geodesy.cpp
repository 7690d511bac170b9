/*
 * Converts between geodetic and Earth-centred coordinates, finds the direction from an observer to
 * a target, and steps a position over the ground. Angles go in and come out in degrees and are
 * turned to radians inside. The conversions and the ground step share one ellipsoid radius that
 * varies with latitude. Nothing is kept between calls.
 */
#include "Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// f(2 - f), about 0.00669438 for this ellipsoid.
constexpr double kEccentricitySquared = Geodesy::kFlattening * (2.0 - Geodesy::kFlattening);

// Distance along the ellipsoid's normal from the surface to the polar axis: 6378137 m at the
// equator, about 6399594 m at the poles.
double PrimeVerticalRadius(double latitudeRad) {
    const double s = std::sin(latitudeRad);
    return Geodesy::kSemiMajorAxisM / std::sqrt(1.0 - kEccentricitySquared * s * s);
}

} // namespace

double Geodesy::ToRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double Geodesy::ToDegrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

Vec3 Geodesy::ToEcef(const GeodeticPosition& position) {
    const double lat = ToRadians(position.latitudeDeg);
    const double lon = ToRadians(position.longitudeDeg);
    const double n = PrimeVerticalRadius(lat);
    const double h = position.heightM;
    return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
            (n * (1.0 - kEccentricitySquared) + h) * std::sin(lat)};
}

GeodeticPosition Geodesy::FromEcef(const Vec3& ecef) {
    const double p = std::hypot(ecef.x, ecef.y);
    const double lon = std::atan2(ecef.y, ecef.x);
    // Fixed-point iteration on latitude; converges to well below a millimetre in a
    // handful of rounds anywhere off the poles.
    double lat = std::atan2(ecef.z, p * (1.0 - kEccentricitySquared));
    // The starting latitude is exact for a point on the ellipsoid; the rounds below correct it for
    // height.
    double h = 0.0;
    for (int i = 0; i < 10; ++i) {
        const double n = PrimeVerticalRadius(lat);
        h = p / std::cos(lat) - n;
        lat = std::atan2(ecef.z, p * (1.0 - kEccentricitySquared * n / (n + h)));
    }
    return {ToDegrees(lat), ToDegrees(lon), h};
}

// Both forms of observer must describe the same point: the ECEF one gives the difference vector,
// the geodetic one turns it into east, north and up.
LookAngles Geodesy::LookAnglesTo(const GeodeticPosition& observer, const Vec3& observerEcef,
                                 const Vec3& target) {
    const double lat = ToRadians(observer.latitudeDeg);
    const double lon = ToRadians(observer.longitudeDeg);
    const Vec3 d = target - observerEcef;
    const double east = -std::sin(lon) * d.x + std::cos(lon) * d.y;
    const double north = -std::sin(lat) * std::cos(lon) * d.x -
                         std::sin(lat) * std::sin(lon) * d.y + std::cos(lat) * d.z;
    const double up = std::cos(lat) * std::cos(lon) * d.x + std::cos(lat) * std::sin(lon) * d.y +
                      std::sin(lat) * d.z;
    LookAngles angles;
    angles.elevationDeg = ToDegrees(std::atan2(up, std::hypot(east, north)));
    // East comes first so that the angle runs clockwise from north: due west gives -90, which
    // becomes 270 below.
    angles.azimuthDeg = ToDegrees(std::atan2(east, north));
    if (angles.azimuthDeg < 0.0) {
        angles.azimuthDeg += 360.0;
    }
    return angles;
}

GeodeticPosition Geodesy::Offset(const GeodeticPosition& origin, double northM, double eastM) {
    const double lat = ToRadians(origin.latitudeDeg);
    const double n = PrimeVerticalRadius(lat);
    const double meridianRadius = n * (1.0 - kEccentricitySquared) /
                                  (1.0 - kEccentricitySquared * std::sin(lat) * std::sin(lat));
    GeodeticPosition moved = origin;
    moved.latitudeDeg += ToDegrees(northM / meridianRadius);
    // Near a pole the parallel shrinks towards nothing; the 1 m floor keeps the division finite.
    const double parallelRadius = std::max(n * std::cos(lat), 1.0);
    moved.longitudeDeg += ToDegrees(eastM / parallelRadius);
    // Takes off one full turn: 180.0001 becomes -179.9999.
    if (moved.longitudeDeg > 180.0) {
        moved.longitudeDeg -= 360.0;
    } else if (moved.longitudeDeg < -180.0) {
        moved.longitudeDeg += 360.0;
    }
    moved.latitudeDeg = std::clamp(moved.latitudeDeg, -89.9999, 89.9999);
    return moved;
}
