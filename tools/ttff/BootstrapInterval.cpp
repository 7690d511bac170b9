#include "tools/ttff/BootstrapInterval.h"

#include "tools/cli/SampleStatistics.h"

#include <algorithm>
#include <random>

namespace {

// The statistics of one sample: its median and 95th percentile, interpolated linearly as
// SampleStatistics::Percentile does, found by partial sorting (the sample is reordered).
struct Pair {
    double median;
    double p95;
};

double PercentileInPlace(std::vector<double>& v, double p) {
    const double rank = static_cast<double>(v.size() - 1) * p / 100.0;
    const auto below = static_cast<size_t>(rank);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(below), v.end());
    const double low = v[below];
    if (below + 1 >= v.size())
        return low;
    const double high =
        *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(below) + 1, v.end());
    return low + (high - low) * (rank - static_cast<double>(below));
}

Pair Statistics(std::vector<double>& v) {
    const double p95 = PercentileInPlace(v, 95);
    const double median = PercentileInPlace(v, 50);
    return {median, p95};
}

// An index below n from 64 random bits, by multiplication (no modulo bias worth the name for
// samples of this size, and the same on every standard library, unlike the distributions).
size_t Index(std::mt19937_64& random, size_t n) {
    return static_cast<size_t>((static_cast<unsigned __int128>(random()) * n) >> 64);
}

void Resample(const std::vector<double>& from, std::vector<double>& into, std::mt19937_64& random) {
    into.resize(from.size());
    for (double& v : into)
        v = from[Index(random, from.size())];
}

BootstrapInterval::Interval Bounds(double estimate, std::vector<double>& differences) {
    std::sort(differences.begin(), differences.end());
    const double tail = (1 - BootstrapInterval::kConfidence) / 2 * 100;
    return {estimate, *SampleStatistics::Percentile(differences, tail),
            *SampleStatistics::Percentile(differences, 100 - tail)};
}

} // namespace

std::optional<BootstrapInterval::Result>
BootstrapInterval::Differences(const std::vector<double>& base, const std::vector<double>& now,
                               int resamples, std::uint64_t seed) {
    if (base.empty() || now.empty() || resamples < 1)
        return std::nullopt;
    std::vector<double> a = base, b = now;
    const Pair baseStats = Statistics(a), nowStats = Statistics(b);
    std::mt19937_64 random(seed);
    std::vector<double> medians, p95s;
    medians.reserve(static_cast<size_t>(resamples));
    p95s.reserve(static_cast<size_t>(resamples));
    for (int i = 0; i < resamples; ++i) {
        Resample(base, a, random);
        Resample(now, b, random);
        const Pair sa = Statistics(a), sb = Statistics(b);
        medians.push_back(sb.median - sa.median);
        p95s.push_back(sb.p95 - sa.p95);
    }
    return Result{Bounds(nowStats.median - baseStats.median, medians),
                  Bounds(nowStats.p95 - baseStats.p95, p95s)};
}
