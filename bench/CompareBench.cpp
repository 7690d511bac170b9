// What fixora-ttff compare costs: two campaigns of 1,000 starts each, compared with the
// bootstrap's 10,000 resamples (its default) and the Mann-Whitney test, as the command runs
// them. The budget is well under a second for the pair (bench/README.md).
#include "tools/ttff/BootstrapInterval.h"
#include "tools/ttff/MannWhitney.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<double> Campaign(double medianMs, unsigned seed) {
    std::mt19937 random(seed);
    std::lognormal_distribution<double> spread(0, 0.08);
    std::vector<double> ttff(1000);
    for (double& t : ttff)
        t = medianMs * spread(random);
    return ttff;
}

void BM_CompareTwoThousandStartCampaigns(benchmark::State& state) {
    const std::vector<double> base = Campaign(40000, 1), now = Campaign(40400, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BootstrapInterval::Differences(base, now));
        benchmark::DoNotOptimize(MannWhitney::Test(base, now));
    }
}
BENCHMARK(BM_CompareTwoThousandStartCampaigns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
