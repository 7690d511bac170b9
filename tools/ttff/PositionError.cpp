/*
 * Measures how far fixes lie from a known position and condenses many such distances into accuracy
 * figures. ParseTruth reads the reference, EastNorth turns a fix into an offset from it,
 * HorizontalM makes that a distance, and Cep and Drms2 work on the collected distances.
 */
#include "tools/ttff/PositionError.h"

#include "tools/cli/SampleStatistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A whole part of --truth: a decimal number and nothing else.
std::optional<double> Part(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    // Requiring the parse to stop at the end refuses text such as "48.1x". The finite test is
    // needed because from_chars also accepts "inf" and "nan".
    if (text.empty() || problem != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

PositionError::Offset PositionError::EastNorth(double refLatDeg, double refLonDeg, double latDeg,
                                               double lonDeg) {
    // Both radii are taken at the reference's latitude, not the fix's. At the equator the sine is
    // 0, so primeVertical is 6378137 m and meridian about 6335439 m.
    const double lat = Radians(refLatDeg);
    const double sin2 = std::sin(lat) * std::sin(lat);
    const double primeVertical = kSemiMajorAxisM / std::sqrt(1.0 - kEccentricitySquared * sin2);
    const double meridian =
        primeVertical * (1.0 - kEccentricitySquared) / (1.0 - kEccentricitySquared * sin2);
    // Across the antimeridian the shorter way round.
    double dLon = lonDeg - refLonDeg;
    // From 179.9 to -179.9 the plain difference is -359.8; adding 360 gives 0.2 degrees east.
    if (dLon > 180.0)
        dLon -= 360.0;
    else if (dLon < -180.0)
        dLon += 360.0;
    // The cosine shrinks the east radius to that of the parallel, so a degree of longitude counts
    // for less towards the poles.
    return {Radians(dLon) * primeVertical * std::cos(lat), Radians(latDeg - refLatDeg) * meridian};
}

double PositionError::HorizontalM(const Offset& offset) {
    return std::hypot(offset.eastM, offset.northM);
}

std::optional<double> PositionError::Cep(std::vector<double> errorsM, double percent) {
    // Sorts the by-value parameter, so the caller's errors keep their order.
    std::sort(errorsM.begin(), errorsM.end());
    return SampleStatistics::Percentile(errorsM, percent);
}

std::optional<double> PositionError::Drms2(const std::vector<double>& errorsM) {
    if (errorsM.empty())
        return std::nullopt;
    // Errors of 3 and 4 m give a sum of 25, a mean of 12.5 and a result of about 7.07 m.
    double sum = 0;
    for (double e : errorsM)
        sum += e * e;
    return 2.0 * std::sqrt(sum / static_cast<double>(errorsM.size()));
}

std::optional<TruePosition> PositionError::ParseTruth(std::string_view text, std::string& error) {
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    const std::string wanted = "LAT,LON[,ALT] in decimal degrees and metres above mean sea level";
    if (parts.size() < 2 || parts.size() > 3) {
        error = "--truth wants " + wanted + ", not \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    const auto lat = Part(parts[0]);
    const auto lon = Part(parts[1]);
    // The 0.0 only lets a missing height pass the checks below; it is never stored as a height.
    const auto alt = parts.size() == 3 ? Part(parts[2]) : std::optional<double>(0.0);
    if (!lat || !lon || !alt || std::abs(*lat) > 90.0 || std::abs(*lon) > 180.0 ||
        std::abs(*alt) > 100'000.0) {
        error = "--truth wants " + wanted +
                " (latitude -90 to 90, longitude -180 to 180, height within 100 km), not \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    TruePosition truth{*lat, *lon, std::nullopt};
    if (parts.size() == 3)
        truth.heightMslM = *alt;
    return truth;
}
