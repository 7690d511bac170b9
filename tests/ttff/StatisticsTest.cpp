// The campaign's statistics against cases worked out by hand: percentiles interpolated between
// the closest ranks as numpy's default does, the sample standard deviation, distances, and a
// summary over fixes, timeouts and failures.
#include "tools/cli/SampleStatistics.h"
#include "tools/ttff/CampaignSummary.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the table. The rank is p / 100 * (n - 1), counted from zero, and its fraction weighs
// the two neighbours: p 90 of four values is rank 2.7, so 3 + 0.7 * (4 - 3) = 3.7.
struct PercentileCase {
    const char* legend;
    std::vector<double> sorted;
    double p;
    double expected; // numpy.percentile(sorted, p)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PercentileCase; without it a failure would show the struct as raw bytes.
void PrintTo(const PercentileCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class Percentile : public ::testing::TestWithParam<PercentileCase> {};

// The assertion stops the test before an empty optional is dereferenced, which would be undefined
// behaviour.
TEST_P(Percentile, InterpolatesBetweenTheClosestRanks) {
    const PercentileCase& c = GetParam();
    const auto value = SampleStatistics::Percentile(c.sorted, c.p);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.expected, 1e-9);
}

// The legend doubles as the test's name, so each must be unique and hold only letters, digits and
// underscores. For five values, p 90 is rank 3.6: 40 + 0.6 * (50 - 40) = 46.
INSTANTIATE_TEST_SUITE_P(
    SampleStatistics, Percentile,
    ::testing::Values(PercentileCase{"EvenCountMedianIsTheMiddlePairsMean", {1, 2, 3, 4}, 50, 2.5},
                      PercentileCase{"P90OfFourAtRank2_7", {1, 2, 3, 4}, 90, 3.7},
                      PercentileCase{"P95OfFourAtRank2_85", {1, 2, 3, 4}, 95, 3.85},
                      PercentileCase{"P0IsTheMinimum", {1, 2, 3, 4}, 0, 1},
                      PercentileCase{"P100IsTheMaximum", {1, 2, 3, 4}, 100, 4},
                      PercentileCase{"OddCountMedianIsTheMiddle", {15, 20, 35, 40, 50}, 50, 35},
                      PercentileCase{"P90OfFiveAtRank3_6", {15, 20, 35, 40, 50}, 90, 46},
                      PercentileCase{"P95OfFiveAtRank3_8", {15, 20, 35, 40, 50}, 95, 48},
                      PercentileCase{"OneValueIsEveryPercentile", {40250}, 95, 40250},
                      PercentileCase{"TiesStayPut", {7, 7, 7, 9}, 50, 7}),
    [](const ::testing::TestParamInfo<PercentileCase>& info) { return info.param.legend; });

// Too little input must come back as an empty optional, not as zero, which would read as a
// measured value. One value would also make the divisor n - 1 zero.
TEST(SampleStatistics, NothingToStandOnGivesNoValue) {
    EXPECT_FALSE(SampleStatistics::Percentile({}, 50).has_value());
    EXPECT_FALSE(SampleStatistics::Mean({}).has_value());
    // A single start has no spread to speak of.
    EXPECT_FALSE(SampleStatistics::SampleStdev({40000}).has_value());
}

TEST(SampleStatistics, StandardDeviationIsTheSamples) {
    // Mean 5, squares 32, over n - 1 = 7.
    EXPECT_NEAR(*SampleStatistics::SampleStdev({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7.0),
                1e-12);
    // Mean 41000, deviations of 1000 either way: the squares add up to 2e6 and the divisor is 1.
    EXPECT_DOUBLE_EQ(*SampleStatistics::SampleStdev({40000, 42000}), std::sqrt(2e6));
}

TEST(SampleStatistics, DistancesOfNearbyFixes) {
    // Half a turn, pi radians, is 180 * 60 = 10800 arc minutes.
    const double arcMinute = SampleStatistics::kEarthMeanRadiusM * M_PI / 10800.0; // 1853.25 m
    EXPECT_NEAR(SampleStatistics::DistanceM(37.0, -122.0, 37.0 + 1.0 / 60, -122.0), arcMinute,
                1e-6);
    // Along a parallel at 60 degrees a minute of longitude is half as long.
    EXPECT_NEAR(SampleStatistics::DistanceM(60.0, 10.0, 60.0, 10.0 + 1.0 / 60), arcMinute / 2,
                0.01);
    // Compared exactly: a point's distance to itself must not keep a rounding residue.
    EXPECT_EQ(SampleStatistics::DistanceM(37.5, -122.0, 37.5, -122.0), 0.0);
}

// The position defaults to 0, 0, so fixes made without one all coincide.
StartRecord Fix(int n, long long ms, double lat = 0, double lon = 0) {
    StartRecord s;
    s.number = n;
    s.mode = RestartMode::Cold;
    s.result = StartResult::Fix;
    s.ttffMs = ms;
    s.latitude = lat;
    s.longitude = lon;
    return s;
}

// Sets no time or position, since a start without a fix has none to give.
StartRecord Without(int n, StartResult result) {
    StartRecord s;
    s.number = n;
    s.mode = RestartMode::Cold;
    s.result = result;
    return s;
}

TEST(CampaignSummary, CountsEveryStartAndTakesStatisticsOverTheFixesOnly) {
    // The times are out of order on purpose of the check: the median 41000 is the last fix in the
    // list, so it comes out only when the times are ordered first.
    const std::vector<StartRecord> starts = {Fix(1, 40000), Fix(2, 42000),
                                             Without(3, StartResult::Timeout),
                                             Without(4, StartResult::Failed), Fix(5, 41000)};
    const CampaignSummary s = CampaignSummary::Of(starts);
    EXPECT_EQ(s.n, 5);
    EXPECT_EQ(s.fixes, 3);
    EXPECT_EQ(s.timeouts, 1);
    EXPECT_EQ(s.failures, 1);
    EXPECT_EQ(*s.minMs, 40000);
    EXPECT_EQ(*s.medianMs, 41000);
    EXPECT_EQ(*s.meanMs, 41000);
    EXPECT_NEAR(*s.p90Ms, 41800, 1e-9); // rank 1.8 of 40000, 41000, 42000
    // Rank 0.95 * 2 = 1.9, so 41000 + 0.9 * 1000.
    EXPECT_NEAR(*s.p95Ms, 41900, 1e-9);
    EXPECT_EQ(*s.maxMs, 42000);
    // Deviations -1000, 0 and 1000: 2e6 over n - 1 = 2 is 1e6, whose root is 1000.
    EXPECT_NEAR(*s.stdevMs, 1000, 1e-9);
}

TEST(CampaignSummary, SpreadIsTheDistanceOfEachFixFromTheMedianPosition) {
    // On the equator, 0.001 degree apart: the median latitude is 0.001, so the distances are
    // 0, one step and two steps.
    const double step = SampleStatistics::kEarthMeanRadiusM * M_PI / 180.0 * 0.001; // 111.195 m
    // The latitudes are spaced unevenly so that the median, 0.001, differs from the mean, about
    // 0.00133; a spread taken from the mean would fail here. The timeout adds no position.
    const CampaignSummary s =
        CampaignSummary::Of({Fix(1, 40000, 0.0, 0.0), Fix(2, 40000, 0.001, 0.0),
                             Fix(3, 40000, 0.003, 0.0), Without(4, StartResult::Timeout)});
    EXPECT_NEAR(*s.spreadMedianM, step, 1e-6);
    EXPECT_NEAR(*s.spreadP95M, 1.9 * step, 1e-6); // rank 1.9 of 0, step, 2 step
}

TEST(CampaignSummary, StartsWithoutAFixLeaveEveryStatisticEmpty) {
    const CampaignSummary s =
        CampaignSummary::Of({Without(1, StartResult::Timeout), Without(2, StartResult::Failed)});
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.fixes, 0);
    // The braced list compiles only while all these members share one type, so a statistic of
    // another type needs a check of its own.
    for (const auto& value : {s.minMs, s.medianMs, s.meanMs, s.p90Ms, s.p95Ms, s.maxMs, s.stdevMs,
                              s.spreadMedianM, s.spreadP95M})
        EXPECT_FALSE(value.has_value());
}

} // namespace
