#pragma once
// The few statistics the programs' summaries need, kept short and checked against hand-computed
// cases: percentiles interpolated linearly between the closest ranks (numpy's default, "linear"),
// the sample standard deviation, and the distance between two nearby positions.
#include <optional>
#include <vector>

class SampleStatistics {
public:
    // The p-th percentile (0 to 100) of values sorted ascending: at rank (n - 1) * p / 100,
    // between the two closest values. Empty for no values.
    static std::optional<double> Percentile(const std::vector<double>& sorted, double p);
    static std::optional<double> Mean(const std::vector<double>& values);
    // With n - 1 in the denominator, as a sample of the receiver's behaviour; empty below two
    // values.
    static std::optional<double> SampleStdev(const std::vector<double>& values);
    // Great-circle distance in metres on a sphere of the Earth's mean radius: within 0.5 % of
    // the ellipsoid's answer, plenty for telling a bad first fix from a good one.
    static double DistanceM(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg);

    static constexpr double kEarthMeanRadiusM = 6371008.8;
};
