// Accuracy against a known position: the offsets east and north, CEP and 2DRMS against
// hand-worked values, the time to accuracy's hold, and campaigns against the simulated
// receiver's error model, whose statistics are known in closed form.
#include "ToolProcess.h"

#include "tools/ttff/AccuracyTracker.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/PositionError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTool = "tools/fixora-ttff";
constexpr int kScale = 20;

// A degree of latitude is 110.574 km at the equator and 111.412 km at 60°; of longitude
// 111.319 km at the equator (the semi-major axis) and 55.800 km at 60°.
struct OffsetCase {
    const char* name;
    double refLat, refLon, lat, lon;
    double eastM, northM;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

class Offsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(Offsets, AreTheLocalRadiiTimesTheAngles) {
    const OffsetCase& c = GetParam();
    const auto offset = PositionError::EastNorth(c.refLat, c.refLon, c.lat, c.lon);
    EXPECT_NEAR(offset.eastM, c.eastM, 0.002);
    EXPECT_NEAR(offset.northM, c.northM, 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    PositionError, Offsets,
    ::testing::Values(OffsetCase{"EquatorEast", 0, 10, 0, 10.0001, 11.132, 0},
                      OffsetCase{"EquatorNorth", 0, 10, 0.0001, 10, 0, 11.057},
                      OffsetCase{"SixtyNorthEast", 60, 5, 60.0001, 5.0001, 5.580, 11.141},
                      OffsetCase{"SouthWest", -60, 5, -60.0001, 4.9999, -5.580, -11.141},
                      // The shorter way round, not 360° west.
                      OffsetCase{"AcrossTheAntimeridian", 0, 179.99995, 0, -179.99995, 11.132, 0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(PositionError, CepIsThePercentileOfTheErrorsAnd2drmsTwiceTheirRms) {
    // Unsorted on purpose: the percentile is of the sorted errors.
    const std::vector<double> errors = {4, 1, 3, 2};
    EXPECT_DOUBLE_EQ(*PositionError::Cep(errors, 50), 2.5);
    EXPECT_DOUBLE_EQ(*PositionError::Cep(errors, 95), 3.85); // rank 2.85
    EXPECT_DOUBLE_EQ(*PositionError::Drms2(errors), 2 * std::sqrt(7.5));
    EXPECT_DOUBLE_EQ(*PositionError::Cep({5}, 95), 5);
    EXPECT_DOUBLE_EQ(*PositionError::Drms2({5}), 10);
    EXPECT_FALSE(PositionError::Cep({}, 50));
    EXPECT_FALSE(PositionError::Drms2({}));
}

TEST(PositionError, TruthIsLatLonAndAnOptionalHeight) {
    std::string error;
    const auto two = PositionError::ParseTruth("37.387815,-121.972586", error);
    ASSERT_TRUE(two) << error;
    EXPECT_DOUBLE_EQ(two->latitudeDeg, 37.387815);
    EXPECT_DOUBLE_EQ(two->longitudeDeg, -121.972586);
    EXPECT_FALSE(two->heightMslM);
    const auto three = PositionError::ParseTruth("-33.9,18.4,-12.5", error);
    ASSERT_TRUE(three) << error;
    EXPECT_DOUBLE_EQ(*three->heightMslM, -12.5);
    for (const char* bad :
         {"37.5", "37.5,", "1,2,3,4", "91,0", "0,180.5", "a,b", "1, 2", "1,2,1e6", "nan,0", ""}) {
        error.clear();
        EXPECT_FALSE(PositionError::ParseTruth(bad, error)) << bad;
        EXPECT_NE(error.find("--truth wants LAT,LON[,ALT]"), std::string::npos) << bad;
    }
}

// A GGA at so many metres north of the truth (at the equator), fixed or not.
GgaReading::Values North(double metres, bool fix = true) {
    GgaReading::Values gga;
    gga.quality = fix ? "1" : "0";
    gga.fix = fix;
    gga.latitude = metres / 110574.0;
    gga.longitude = 0;
    gga.altitudeMslM = 30;
    return gga;
}

TEST(AccuracyTracker, TimeToAccuracyIsTheStartOfTheFirstHoldThatLasts) {
    using Clock = AccuracyTracker::Clock;
    AccuracyTracker tracker({TruePosition{0, 0, 25.0}, 5.0, 2.0});
    const Clock::time_point t0 = Clock::now();
    const auto at = [t0](int s) { return t0 + std::chrono::seconds(s); };
    tracker.Begin(t0);
    tracker.OnGga(North(20), at(1)); // the counted fix, outside
    tracker.OnGga(North(3), at(2));  // within, but the hold is broken at 4 s...
    tracker.OnGga(North(4), at(3));
    tracker.OnGga(North(30), at(4));
    tracker.OnGga(North(1), at(5)); // ...and again by a GGA without a fix at 6 s
    tracker.OnGga(North(1, false), at(6));
    tracker.OnGga(North(2), at(7)); // from here it holds for 2 s
    tracker.OnGga(North(4.9), at(8));
    EXPECT_FALSE(tracker.Settled());
    tracker.OnGga(North(2), at(9));
    EXPECT_TRUE(tracker.Settled());
    StartRecord record;
    tracker.Fill(record, North(20));
    EXPECT_EQ(record.ttaMs, 7000);
    EXPECT_NEAR(*record.errorHM, 20, 0.01);
    EXPECT_NEAR(*record.errorNorthM, 20, 0.01);
    EXPECT_NEAR(*record.errorEastM, 0, 0.01);
    EXPECT_DOUBLE_EQ(*record.errorVM, 5); // 30 m reported against 25 m known

    // A new start forgets the last; a hold never completed leaves the time unmeasured, and a
    // truth without a height leaves the vertical error so.
    AccuracyTracker flat({TruePosition{0, 0, std::nullopt}, 5.0, 2.0});
    flat.Begin(t0);
    flat.OnGga(North(1), at(1));
    flat.OnGga(North(1), at(2));
    StartRecord unsettled;
    flat.Fill(unsettled, North(1));
    EXPECT_FALSE(unsettled.ttaMs);
    EXPECT_FALSE(unsettled.errorVM);
    EXPECT_TRUE(unsettled.errorHM);
}

// The receiver on a link in dir, with its error model.
std::unique_ptr<ToolProcess> NoisyReceiver(const std::string& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--time-scale", std::to_string(kScale)});
    return ToolProcess::Receiver(dir + "/gps", args);
}

std::vector<double> JsonNumbers(const std::string& json, const std::string& key) {
    std::vector<double> values;
    const std::regex pattern("\"" + key + "\":([-0-9.]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1].str()));
    return values;
}

// The default position of the receiver, and its height.
constexpr const char* kTruth = "37.387815,-121.972586,25";

// With a Gaussian error of sigma per axis the horizontal error is Rayleigh-distributed:
// CEP50 = 1.1774 sigma, 2DRMS = 2.8284 sigma. Over 60 first fixes the sample median's
// standard error is 0.11 sigma and the sample 2DRMS's 0.18 sigma, so the tolerances below are
// about three of them.
TEST(AccuracyCampaign, FirstFixesOfTheErrorModelGiveItsCep) {
    const std::string dir = ToolProcess::TempFolder();
    constexpr double kSigma = 4.0;
    auto receiver = NoisyReceiver(dir, {"--seed", "7", "--noise-m", "4"});
    ToolProcess tool(kTool, {"run",
                             "--port",
                             dir + "/gps",
                             "--mode",
                             "hot",
                             "--count",
                             "60",
                             "--min-ttff",
                             "0.05",
                             "--timeout",
                             "5",
                             "--truth",
                             kTruth,
                             "--json",
                             dir + "/s.json",
                             "--csv",
                             dir + "/s.csv",
                             "--svg",
                             dir + "/s.svg",
                             "--html",
                             dir + "/s.html"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    receiver->Signal(SIGTERM);
    receiver->Wait();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    ASSERT_EQ(JsonNumbers(json, "error_h_m").size(), 60u) << json;
    const double cep50 = JsonNumbers(json, "cep50_m").at(0);
    const double drms2 = JsonNumbers(json, "drms2_m").at(0);
    EXPECT_NEAR(cep50, 1.1774 * kSigma, 0.3 * 1.1774 * kSigma);
    EXPECT_NEAR(drms2, 2.8284 * kSigma, 0.2 * 2.8284 * kSigma);
    EXPECT_GT(JsonNumbers(json, "cep95_m").at(0), cep50);
    // Heights: the error model's vertical deviation is 1.5 sigma, about a height of 25 m.
    double sum = 0, squares = 0;
    const std::vector<double> up = JsonNumbers(json, "error_v_m");
    ASSERT_EQ(up.size(), 60u);
    for (double v : up) {
        sum += v;
        squares += v * v;
    }
    const double mean = sum / 60, deviation = std::sqrt(squares / 60 - mean * mean);
    EXPECT_NEAR(mean, 0, 3 * 1.5 * kSigma / std::sqrt(60.0));
    EXPECT_NEAR(deviation, 1.5 * kSigma, 0.3 * 1.5 * kSigma);
    EXPECT_NE(json.find(R"("truth":{"latitude":37.387815,"longitude":-121.972586,)"
                        R"("height_msl_m":25})"),
              std::string::npos);
    EXPECT_NE(json.find(R"("tta_n":null,"tta_median_ms":null,"tta_p95_ms":null)"),
              std::string::npos);
    EXPECT_NE(tool.Stdout().find("first fixes from the truth: CEP50 "), std::string::npos);
    const std::string svg = ToolProcess::Read(dir + "/s.svg");
    EXPECT_NE(svg.find("First fixes round the truth"), std::string::npos);
    EXPECT_NE(svg.find("CEP50 " + CampaignReport::NumberText(cep50, 2) + " m"), std::string::npos);
    // Under the title: the date, the port, the version text and the time base.
    EXPECT_NE(svg.find(" UTC \u00b7 " + dir + "/gps \u00b7 QYM-"), std::string::npos);
    EXPECT_NE(svg.find("\u00b7 TTFF in wall-clock seconds</text>"), std::string::npos);
    const std::string html = ToolProcess::Read(dir + "/s.html");
    for (const char* part : {"Known position", "first fixes from the truth: CEP50", "2DRMS",
                             "error horizontal (m)", "First fixes round the truth"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
}

// After each restart the model adds a bias of 40 m falling to 1/e every 10 s (simulated), on
// top of a 1 m noise: within 5 m comes some 20 to 30 simulated seconds after the restart, 1 to
// 1.5 s at the scale of 20, and the first fix is off by about the bias at its TTFF.
TEST(AccuracyCampaign, TimeToAccuracyFollowsTheConvergingBias) {
    const std::string dir = ToolProcess::TempFolder();
    auto receiver =
        NoisyReceiver(dir, {"--seed", "11", "--noise-m", "1", "--restart-bias-m", "40"});
    ToolProcess tool(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "3",
                             "--min-ttff", "0.05", "--timeout", "6", "--truth", kTruth,
                             "--accuracy", "5", "--hold", "0.25", "--json", dir + "/s.json"});
    ASSERT_EQ(tool.Wait(), 0) << tool.Stderr();
    const std::string json = ToolProcess::Read(dir + "/s.json");
    const std::vector<double> tta = JsonNumbers(json, "tta_ms");
    const std::vector<double> ttff = JsonNumbers(json, "ttff_ms");
    const std::vector<double> error = JsonNumbers(json, "error_h_m");
    ASSERT_EQ(tta.size(), 3u) << json;
    ASSERT_EQ(ttff.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(tta[i], ttff[i]);
        EXPECT_GE(tta[i], 900);
        EXPECT_LE(tta[i], 3000);
        EXPECT_GT(error[i], 25);
        EXPECT_LT(error[i], 45);
    }
    EXPECT_NE(json.find(R"("accuracy_m":5,"hold_s":0.25)"), std::string::npos);
    EXPECT_NE(json.find(R"("tta_n":3,)"), std::string::npos);
    EXPECT_NE(tool.Stdout().find("time to accuracy (within 5 m for 0.25 s): median "),
              std::string::npos)
        << tool.Stdout();

    // A limit never reached: the starts stay fixes, read on to their timeout, and have no time
    // to accuracy.
    const auto begun = std::chrono::steady_clock::now();
    ToolProcess never(kTool, {"run", "--port", dir + "/gps", "--mode", "hot", "--count", "2",
                              "--min-ttff", "0.05", "--timeout", "1", "--truth", kTruth,
                              "--accuracy", "0.001", "--json", dir + "/never.json"});
    ASSERT_EQ(never.Wait(), 0) << never.Stderr();
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2));
    const std::string nothing = ToolProcess::Read(dir + "/never.json");
    EXPECT_EQ(JsonNumbers(nothing, "ttff_ms").size(), 2u) << nothing;
    EXPECT_TRUE(JsonNumbers(nothing, "tta_ms").empty());
    EXPECT_NE(nothing.find(R"("tta_n":0,"tta_median_ms":null)"), std::string::npos);
    receiver->Signal(SIGTERM);
    receiver->Wait();
}

TEST(AccuracyCampaign, TheLimitAndTheHoldNeedTheTruth) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--accuracy", "5"},
                                                 {"--hold", "3"},
                                                 {"--truth", "37,-122", "--hold", "3"},
                                                 {"--truth", "37"}}) {
        std::vector<std::string> argv = {"run", "--port", "/dev/null", "--mode", "hot"};
        argv.insert(argv.end(), args.begin(), args.end());
        ToolProcess tool(kTool, argv);
        EXPECT_EQ(tool.Wait(), 2) << args.front();
        EXPECT_NE(tool.Stderr().find("--"), std::string::npos);
    }
}

} // namespace
