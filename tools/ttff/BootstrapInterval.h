#pragma once
// Percentile-bootstrap confidence intervals of the change in the median and in the 95th
// percentile from one sample (BASE) to another (NEW): both samples are resampled with
// replacement, kResamples times, and the 2.5th and 97.5th percentiles of the resampled
// differences bound the 95 % interval. The generator is seeded with kSeed and draws indices
// by a fixed rule, so the same two samples always give the same interval, on any machine.
#include <cstdint>
#include <optional>
#include <vector>

class BootstrapInterval {
public:
    struct Interval {
        double estimate = 0; // the statistic of NEW minus that of BASE, on the samples
        double low = 0;
        double high = 0;
    };
    struct Result {
        Interval median;
        Interval p95;
    };

    // Empty when either sample is empty.
    static std::optional<Result> Differences(const std::vector<double>& base,
                                             const std::vector<double>& now,
                                             int resamples = kResamples,
                                             std::uint64_t seed = kSeed);

    static constexpr int kResamples = 10000;
    static constexpr std::uint64_t kSeed = 20261226;
    static constexpr double kConfidence = 0.95;
};
