// compare's statistics against values an independent statistics package gives for the same
// samples (scipy.stats.mannwhitneyu and fisher_exact, noted beside each case), the bootstrap's
// reproducibility, and the command's verdicts and exit statuses on hand-made reports.
#include "tools/cli/JsonValue.h"
#include "tools/ttff/BootstrapInterval.h"
#include "tools/ttff/FisherExact.h"
#include "tools/ttff/MannWhitney.h"
#include "ttff/ToolProcess.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

struct RankCase {
    const char* legend;
    std::vector<double> x, y;
    // u1 counts the pairs in which the x value is the larger, a tie counting one half: against the
    // ten y values, 10, 20 and 30 win 0, 1 and 2 pairs, so U is 3.
    double u1, p;
    // Checked beside p, so that a case also fails when the number is right but the other method
    // gave it.
    bool exact;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in RankCase's namespace to
// be used for failing cases.
void PrintTo(const RankCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// An exact p counts orderings: with five against five, 2 of the 252 possible ones are as extreme
// as U = 0, and 2 / 252 = 0.0079. In the last case x values 11 to 20 win 0 + 1 + ... + 9 = 45
// pairs and tie in ten, which makes 50.
const RankCase kRankCases[] = {
    {"fully apart, exact", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0, 0.007936507936507936, true},
    {"small against larger, exact",
     {10, 20, 30},
     {15, 25, 35, 45, 55, 65, 75, 85, 95, 105},
     3,
     0.04895104895104895,
     true},
    {"ties take the normal approximation",
     {3, 1, 4, 1, 5, 9, 2, 6, 5, 3},
     {5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2},
     40,
     0.19520452783574782,
     false},
    {"both above eight, normal approximation",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
     50,
     5.2125496206037515e-05,
     false},
};

class MannWhitneyCases : public ::testing::TestWithParam<RankCase> {};

TEST_P(MannWhitneyCases, AgreeWithTheStatisticsPackage) {
    const RankCase& c = GetParam();
    const auto r = MannWhitney::Test(c.x, c.y);
    // The result may be absent, so this has to stop the test before the lines below dereference
    // it.
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->u1, c.u1);
    // The tolerance is relative because the p values run from 0.195 down to 0.000052; the smallest
    // is thus held to about 5e-14.
    EXPECT_NEAR(r->pValue, c.p, c.p * 1e-9);
    EXPECT_EQ(r->exact, c.exact);
    // The test is two-sided: swapping the samples changes U, not p.
    const auto swapped = MannWhitney::Test(c.y, c.x);
    EXPECT_NEAR(swapped->pValue, c.p, c.p * 1e-9);
    // The two U values share out all the pairs: for 3 and 10 values, U = 3 one way leaves 30 - 3 =
    // 27 the other.
    EXPECT_DOUBLE_EQ(swapped->u1, static_cast<double>(c.x.size() * c.y.size()) - c.u1);
}
INSTANTIATE_TEST_SUITE_P(Samples, MannWhitneyCases, ::testing::ValuesIn(kRankCases),
                         LegendName<RankCase>);

TEST(MannWhitney, AnEmptySampleOrOneValueEverywhereTellsNothing) {
    // An empty sample gives no result at all, which callers must tell apart from a p of 1.
    EXPECT_FALSE(MannWhitney::Test({}, {1, 2}));
    // With every value tied the rank variance is zero, so a normal approximation would divide by
    // zero; the answer has to be p = 1.
    EXPECT_DOUBLE_EQ(
        MannWhitney::Test({5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5, 5})->pValue, 1.0);
}

TEST(FisherExact, AgreesWithTheStatisticsPackage) {
    const struct {
        // Each pair is one row of the table. The p value adds up the tables with the same margins
        // that are no likelier than the given one: for 8, 2, 1, 5 that is (270 + 10 + 120) / 11440
        // = 0.034965.
        long long a, b, c, d;
        double p;
    } cases[] = {
        {8, 2, 1, 5, 0.034965034965034975}, // scipy.stats.fisher_exact([[8, 2], [1, 5]])
        {0, 50, 5, 45, 0.05628449442882433},
        {3, 47, 3, 47, 1.0},
        {0, 20, 0, 20, 1.0}, // no timeout on either side
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FisherExact::TwoSidedP(c.a, c.b, c.c, c.d), c.p, 1e-12)
            << c.a << " " << c.b << " " << c.c << " " << c.d;
}

// A fixed seed repeats the same values from run to run, but the standard leaves
// normal_distribution's algorithm to the library, so checks on these samples need wide margins
// rather than exact figures.
std::vector<double> Sample(double meanMs, int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(meanMs, 2000);
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(spread(random));
    return v;
}

TEST(BootstrapInterval, IsTheSameEveryTimeAndHoldsItsEstimate) {
    const auto base = Sample(40000, 50, 1), now = Sample(43000, 50, 2);
    const auto a = BootstrapInterval::Differences(base, now);
    const auto b = BootstrapInterval::Differences(base, now);
    ASSERT_TRUE(a && b);
    // Compared without a tolerance on purpose: the same samples must give the same resampling,
    // down to the last bit.
    EXPECT_EQ(a->median.low, b->median.low);
    EXPECT_EQ(a->p95.high, b->p95.high);
    EXPECT_LE(a->median.low, a->median.estimate);
    EXPECT_GE(a->median.high, a->median.estimate);
    // A 3 s shift in 50 starts with 2 s spread is well outside the noise.
    EXPECT_GT(a->median.low, 1000);
    EXPECT_LT(a->median.high, 5000);
    EXPECT_FALSE(BootstrapInterval::Differences({}, now));
}

// A report as run writes it, with the fields compare reads.
std::string Report(const std::string& mode, const std::vector<double>& ttffMs, int timeouts = 0,
                   int unconfirmed = 0) {
    // The mode is pasted in unescaped, so a caller must pass text that is valid inside a JSON
    // string, and may pass a JSON escape.
    std::string json = "{\"tool\":\"fixora-ttff\",\"mode\":\"" + mode + "\",\"starts\":[";
    int n = 0;
    // The comma is decided before n is raised, so the first start gets none and is numbered 1.
    const auto add = [&](const std::string& fields) {
        json += n > 0 ? "," : "";
        json += "{\"n\":" + std::to_string(++n) + "," + fields + "}";
    };
    // Fractions of a millisecond are cut off here, so compare sees whole numbers and not quite the
    // sample that was drawn.
    for (double ms : ttffMs)
        add("\"result\":\"fix\",\"ttff_ms\":" + std::to_string(static_cast<long long>(ms)));
    for (int i = 0; i < timeouts; ++i)
        add("\"result\":\"timeout\",\"ttff_ms\":null");
    for (int i = 0; i < unconfirmed; ++i)
        add("\"result\":\"unconfirmed\",\"ttff_ms\":null");
    // The summary stays empty, so the figures the tests look for can only come from the starts.
    return json + "],\"summary\":{}}\n";
}

class CompareCommandTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before a tool is started on it.
        std::ofstream(path) << text;
        return path;
    }
    // GoogleTest builds a new fixture for each test, so TempFolder is called anew for each one.
    std::string m_dir = ToolProcess::TempFolder();
};

TEST_F(CompareCommandTest, ASlowerFirmwareFailsTheBuildAndNoiseDoesNot) {
    const std::string base = Write("base.json", Report("cold", Sample(40000, 40, 1)));
    const std::string slower = Write("slower.json", Report("cold", Sample(46000, 40, 2)));
    const std::string noise = Write("noise.json", Report("cold", Sample(40300, 40, 3)));
    const std::string json = m_dir + "/cmp.json", svg = m_dir + "/cmp.svg";

    ToolProcess slow("tools/fixora-ttff", {"compare", "--max-slowdown", "5", "--json", json,
                                           "--svg", svg, base, slower});
    // Waiting comes first: the JSON and SVG files are read only once the tool has ended. Status 3
    // depends on the limit as well as the verdict, since the same two reports pass below with a
    // limit of 50.
    EXPECT_EQ(slow.Wait(), 3) << slow.Stderr();
    EXPECT_NE(slow.Stdout().find("NEW is slower than BASE"), std::string::npos) << slow.Stdout();
    JsonValue doc;
    ASSERT_TRUE(JsonValue::Parse(ToolProcess::Read(json), doc));
    EXPECT_EQ(doc["verdict"].string, "slower");
    EXPECT_EQ(doc["bootstrap"]["resamples"].number, BootstrapInterval::kResamples);
    EXPECT_GT(doc["median_change_ms"]["ci_low"].number, 2000);
    EXPECT_NE(ToolProcess::Read(svg).find("</svg>"), std::string::npos);

    // A slowdown beyond the limit's reach of the interval, or none at all: exit 0.
    ToolProcess wide("tools/fixora-ttff", {"compare", "--max-slowdown", "50", base, slower});
    EXPECT_EQ(wide.Wait(), 0) << wide.Stderr();
    // Even a limit of 0 must let this pair pass. The means are 300 ms apart, while the standard
    // error of their difference is about 2000 * sqrt(2 / 40) = 447 ms.
    ToolProcess same("tools/fixora-ttff", {"compare", "--max-slowdown", "0", base, noise});
    EXPECT_EQ(same.Wait(), 0) << same.Stderr();
    EXPECT_NE(same.Stdout().find("not distinguishable"), std::string::npos) << same.Stdout();
}

TEST_F(CompareCommandTest, TimeoutsAndUnconfirmedStartsAreCountedAndTested) {
    const std::string base = Write("base.json", Report("warm", Sample(30000, 20, 1)));
    // The same seed and mean make these 14 fixes the first 14 of the base's 20, and 14 + 5 + 1
    // keeps both reports at 20 starts.
    const std::string now = Write("new.json", Report("warm", Sample(30000, 14, 1), 5, 1));
    ToolProcess p("tools/fixora-ttff", {"compare", base, now});
    // No --max-slowdown is given, so the extra timeouts are reported without changing the exit
    // status.
    EXPECT_EQ(p.Wait(), 0) << p.Stderr();
    EXPECT_NE(p.Stdout().find("timeouts"), std::string::npos);
    EXPECT_NE(p.Stdout().find("unconfirmed"), std::string::npos);
    // This is 0 timeouts of 20 against 5 of 20: 2 * 15504 / 658008 = 0.0471. The unconfirmed start
    // belongs to the total but is no timeout; leaving it out, or counting it as one, would give
    // 0.0202.
    EXPECT_NE(p.Stdout().find("Fisher p = 0.0471"), std::string::npos) << p.Stdout();
}

// Names and modes are the reports' UTF-8 text: they go into the JSON as they are, and a mode
// that would steer a terminal is shown escaped.
TEST_F(CompareCommandTest, TextsFromTheReportsGoOutAsUtf8AndEscaped) {
    // A hex escape in a literal takes every hex digit that follows, so these work only because a
    // dot and an l come next.
    const std::string base = Write("jos\xc3\xa9.json", Report("c\xc3\xb6ld", {40000, 41000}));
    const std::string json = m_dir + "/cmp.json";
    ToolProcess same("tools/fixora-ttff", {"compare", "--json", json, base, base});
    EXPECT_EQ(same.Wait(), 0) << same.Stderr();
    JsonValue doc;
    ASSERT_TRUE(JsonValue::Parse(ToolProcess::Read(json), doc)) << ToolProcess::Read(json);
    EXPECT_EQ(doc["base"]["file"].string, base);
    EXPECT_EQ(doc["base"]["mode"].string, "c\xc3\xb6ld");

    // The doubled backslash puts a JSON escape into the file, which becomes a real ESC character
    // only when the report is parsed.
    const std::string odd = Write("odd.json", Report("\\u001b[2J", {40000, 41000}));
    ToolProcess modes("tools/fixora-ttff", {"compare", base, odd});
    EXPECT_EQ(modes.Wait(), 1) << modes.Stderr();
    EXPECT_NE(modes.Stderr().find("different modes (c\xc3\xb6ld, \\x1b[2J)"), std::string::npos)
        << modes.Stderr();
}

TEST_F(CompareCommandTest, BadInputsAreRefusedWithTheirReason) {
    const std::string cold = Write("cold.json", Report("cold", {40000, 41000}));
    const std::string warm = Write("warm.json", Report("warm", {30000, 31000}));
    const std::string broken = Write("broken.json", "{\"starts\":[");
    // "nan" is in the table because strtod and its like accept it as a number, and /dev/zero
    // because reading it to its end would never finish.
    const struct {
        const char* legend;
        std::vector<std::string> args;
        // Status 2 goes with arguments refused as given, 1 with reports that cannot be read or
        // compared.
        int status;
        const char* message;
    } cases[] = {
        {"one report", {"compare", cold}, 2, "two reports"},
        {"an output that is an input", {"compare", "--json", warm, cold, warm}, 2, "is an input"},
        {"two outputs alike",
         {"compare", "--json", m_dir + "/x", "--svg", m_dir + "/x", cold, cold},
         2,
         "same file"},
        {"not a number", {"compare", "--max-slowdown", "nan", cold, cold}, 2, "wants a number"},
        {"different modes", {"compare", cold, warm}, 1, "different modes"},
        {"not a report", {"compare", cold, broken}, 1, "not a fixora-ttff report"},
        {"not a regular file", {"compare", cold, "/dev/zero"}, 1, "not a regular file"},
        {"missing", {"compare", cold, m_dir + "/none.json"}, 1, "No such file"},
    };
    for (const auto& c : cases) {
        ToolProcess p("tools/fixora-ttff", c.args);
        EXPECT_EQ(p.Wait(), c.status) << c.legend << ": " << p.Stderr();
        EXPECT_NE(p.Stderr().find(c.message), std::string::npos) << c.legend << ": " << p.Stderr();
    }
    // Nothing was written over the input.
    EXPECT_NE(ToolProcess::Read(warm).find("\"warm\""), std::string::npos);
}

} // namespace
