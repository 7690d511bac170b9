// Where a slot lands on the sky plot: elevation and azimuth texts read as integers, the
// handset's degree factor, and truncation toward zero, on the 240-pixel page (R = 72, centre
// (120, 92)).
#include "pages/SatelliteTestPage.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

// Expected points are page pixels with y growing downward, so north lies above the centre and has
// the smaller y.
struct SkyCase {
    const char* legend;
    const wchar_t* elevation;
    const wchar_t* azimuth;
    POINT expected;
};
void PrintTo(const SkyCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const SkyCase kSky[] = {
    {"horizon, north", L"0", L"0", {119, 20}},
    {"horizon, east", L"0", L"90", {191, 91}},
    {"horizon, south", L"0", L"180", {120, 163}},
    {"horizon, west", L"0", L"270", {48, 92}},
    {"45 up, north-east", L"45", L"45", {145, 66}},
    {"zenith", L"90", L"0", {120, 92}},
    {"zenith, any azimuth", L"90", L"217", {120, 92}},
    {"empty texts read as 0 and 0", L"", L"", {119, 20}},
    {"leading digits only", L"45abc", L"45.9", {145, 66}},
    {"below the horizon, not limited; -3.99.. truncates to -3", L"-30", L"0", {119, -3}},
    {"azimuth past a full turn", L"0", L"450", {191, 91}},
};

class SatelliteSkyPoint : public ::testing::TestWithParam<SkyCase> {};

TEST_P(SatelliteSkyPoint, MatchesTheHandsetsArithmetic) {
    const SkyCase& c = GetParam();
    CSatellite page;
    // The geometry is set by hand because this page has no window to take a size from.
    page.m_nRadius = 72;
    page.m_nCenterX = 120;
    page.m_nCenterY = 92;
    page.m_strElevation[4] = c.elevation;
    page.m_strAzimuth[4] = c.azimuth;
    EXPECT_EQ(page.CalcSkyPoint(4), c.expected) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, SatelliteSkyPoint, ::testing::ValuesIn(kSky),
                         LegendName<SkyCase>);

TEST(SatelliteSkyPointLimits, ValuesFarOutOfRangeGiveAPointFarOffThePage) {
    CSatellite page;
    page.m_nRadius = 72;
    page.m_nCenterX = 120;
    page.m_nCenterY = 92;
    page.m_strElevation[0] = L"-2147483648";
    page.m_strAzimuth[0] = L"2147483647";
    POINT p = page.CalcSkyPoint(0);
    // A lower bound on the distance, not an exact point, is what this test fixes for such input.
    EXPECT_GT(std::abs(p.x - 120) + std::abs(p.y - 92), 100000);
}

} // namespace
