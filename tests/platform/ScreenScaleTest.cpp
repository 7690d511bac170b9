// The display scale follows the screen when LogicalPixelsX is not set, and Qt's own scaling
// is taken over so the dialogs are never doubled twice.
#include "ConfigEnvironment.h"
#include "FixoraConfig.h"
#include "KernelTempFolder.h"
#include "UiMetrics.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLogicalPixels = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";

struct DpiCase {
    const char* legend;
    double dpi;
    int logicalPixels;
};

void PrintTo(const DpiCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const DpiCase kDpiCases[] = {
    {"Normal", 96, 96},        {"Large", 120, 96},   {"JustBelow", 143.9, 96},
    {"OneAndAHalf", 144, 192}, {"Double", 192, 192}, {"Quadruple", 384, 192},
    {"Unknown", 0, 96},
};

class DpiTest : public ::testing::TestWithParam<DpiCase> {};

} // namespace

TEST_P(DpiTest, DoublesFromAboutOneAndAHalfTimesNormal) {
    EXPECT_EQ(UiMetrics::LogicalPixelsForDpi(GetParam().dpi), GetParam().logicalPixels);
}

INSTANTIATE_TEST_SUITE_P(ScreenScaleTest, DpiTest, ::testing::ValuesIn(kDpiCases),
                         LegendName<DpiCase>);

TEST(ScreenScaleTest, QtScalingIsTakenOverAndItsFactorCounts) {
    KernelTempFolder home;
    ConfigEnvironment env;
    env.Set("HOME", home.Path());
    env.Set("QT_SCALE_FACTOR", "2");
    env.Set("QT_SCREEN_SCALE_FACTORS", "2;2");
    env.Set("QT_ENABLE_HIGHDPI_SCALING", "1");
    EXPECT_EQ(UiMetrics::TakeOverQtScaling(), 2);
    EXPECT_EQ(std::getenv("QT_SCALE_FACTOR"), nullptr);
    EXPECT_EQ(std::getenv("QT_SCREEN_SCALE_FACTORS"), nullptr);
    EXPECT_STREQ(std::getenv("QT_ENABLE_HIGHDPI_SCALING"), "0");
    env.Set("QT_SCALE_FACTOR", "not a number");
    EXPECT_EQ(UiMetrics::TakeOverQtScaling(), 1);

    // The offscreen screen has 96 DPI: normal size, unless the user asked Qt for double.
    FixoraConfig& config = FixoraConfig::Instance();
    config.Reload();
    UiMetrics::FollowScreen(1);
    EXPECT_EQ(config.RegistryValue(kLogicalPixels), 96u);
    EXPECT_EQ(UiMetrics::Scale(), 1);
    config.SetRegistryValue(kLogicalPixels, std::nullopt);
    UiMetrics::FollowScreen(2);
    EXPECT_EQ(config.RegistryValue(kLogicalPixels), 192u);
    EXPECT_EQ(UiMetrics::Scale(), 2);

    // A value the user set is kept, whatever the screen.
    config.SetRegistryValue(kLogicalPixels, 96);
    UiMetrics::FollowScreen(2);
    EXPECT_EQ(config.RegistryValue(kLogicalPixels), 96u);
    config.SetRegistryValue(kLogicalPixels, std::nullopt);
    UiMetrics::ResetScale();
}
