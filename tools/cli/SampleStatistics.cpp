/*
 * Works on the arguments alone and keeps no state. A sample too small for a result gives nothing,
 * where the division would otherwise be 0 / 0.
 */
#include "tools/cli/SampleStatistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

std::optional<double> SampleStatistics::Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return std::nullopt;
    // The values 10, 20, 30, 40 with p = 50 give rank 1.5, half way from sorted[1] to sorted[2]:
    // 25.
    const double rank = static_cast<double>(sorted.size() - 1) * p / 100.0;
    const auto below = static_cast<size_t>(std::floor(rank));
    // At p = 100, or with a single value, there is no value above to interpolate towards; reading
    // one would run past the end.
    if (below + 1 >= sorted.size())
        return sorted.back();
    const double share = rank - static_cast<double>(below);
    return sorted[below] + (sorted[below + 1] - sorted[below]) * share;
}

std::optional<double> SampleStatistics::Mean(const std::vector<double>& values) {
    if (values.empty())
        return std::nullopt;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::optional<double> SampleStatistics::SampleStdev(const std::vector<double>& values) {
    if (values.size() < 2)
        return std::nullopt;
    const double mean = *Mean(values);
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double SampleStatistics::DistanceM(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
    constexpr double kRad = std::numbers::pi / 180.0;
    const double dLat = (lat2Deg - lat1Deg) * kRad;
    // Needs no wrapping at the date line: from 179.5 to -179.5 the difference is -359 degrees,
    // whose half has the same squared sine as half a degree.
    const double dLon = (lon2Deg - lon1Deg) * kRad;
    // Haversine: well conditioned for the short distances that matter here.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1Deg * kRad) * std::cos(lat2Deg * kRad) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // Rounding may lift the root just above 1 for opposite points, where asin gives NaN.
    return 2.0 * kEarthMeanRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
}
