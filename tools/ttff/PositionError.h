#pragma once
// How far a fix lies from a known position, and the accuracy statistics over many fixes.
// Offsets are taken on the WGS 84 ellipsoid's local radii at the known position (the radius
// of the meridian for north, of the parallel for east): exact to a millimetre within a few
// kilometres, which is all a fix's error ever is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The position a receiver really is at, as --truth gives it: degrees, north and east
// positive, and the height in metres above mean sea level (the GGA's own height), if known.
struct TruePosition {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    std::optional<double> heightMslM;
};

class PositionError {
public:
    struct Offset {
        double eastM = 0;
        double northM = 0;
    };

    // Where (lat, lon) lies seen from the reference, in metres east and north.
    static Offset EastNorth(double refLatDeg, double refLonDeg, double latDeg, double lonDeg);
    static double HorizontalM(const Offset& offset);

    // The radius of the circle round the truth that holds percent of the horizontal errors:
    // their percentile, interpolated as SampleStatistics::Percentile does. CEP50 is the median
    // error, CEP95 its 95th percentile. Empty without errors.
    static std::optional<double> Cep(std::vector<double> errorsM, double percent);
    // Twice the root mean square of the horizontal errors.
    static std::optional<double> Drms2(const std::vector<double>& errorsM);

    // "LAT,LON" or "LAT,LON,ALT" in decimal degrees and metres; empty with a message in error
    // when a part is missing, not a number or out of range.
    static std::optional<TruePosition> ParseTruth(std::string_view text, std::string& error);

    // WGS 84.
    static constexpr double kSemiMajorAxisM = 6378137.0;
    static constexpr double kEccentricitySquared = 6.69437999014e-3;
};
