// The option table every command-line program parses with: what a command line gives, how a
// bad one is named, the checked readings of its values, and the help made from the same
// declarations.
#include "tools/cli/OptionTable.h"

#include "support/CaseName.h"
#include "support/ImpossibleNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Built on the first call and shared by the tests, which only read it. An empty second field marks
// a switch that takes no value; the letter is the short alias, with 0 for none, and the last
// string is a second long name.
const OptionTable& Table() {
    static const OptionTable table({
        OptionTable::Heading("Starts:"),
        {"count", "N", "number of starts"},
        {"mode", "MODE", "hot, warm, cold or clear;\nrequired"},
        OptionTable::Heading("Output:"),
        {"verbose", "", "more on standard error", 'v'},
        {"log-file", "FILE", "a copy of every line", 0, "log"},
        OptionTable::Heading(""),
        {"help", "", "this text", 'h'},
    });
    return table;
}

// The options given, in order, then the operands: "count=5 verbose= | a b"; or the error.
std::string Outcome(const std::vector<std::string>& args) {
    OptionTable::Values values;
    std::string error;
    if (!Table().Parse(args, values, error))
        return "error: " + error;
    std::string text;
    // A switch is kept with an empty value, so "--verbose" gives "verbose= " and looks here just
    // like an option given an empty value, as in "--count=".
    for (const OptionTable::Values::Given& given : values.InOrder())
        text += given.name + "=" + given.value + " ";
    // The bar is written even when no option was given, so an empty operand still shows: one empty
    // argument gives "| ", with the space that goes before each operand.
    text += "|";
    for (const std::string& operand : values.Operands())
        text += " " + operand;
    return text;
}

struct ParseCase {
    const char* legend;
    std::vector<std::string> args;
    const char* outcome;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class OptionTableParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionTableParse, GivesTheOptionsInOrderAndTheOperands) {
    EXPECT_EQ(Outcome(GetParam().args), GetParam().outcome);
}

// The legends become the test names as they stand, so they must be unique and without spaces. An
// option that wants a value takes the next argument whatever it looks like, so "--count --verbose"
// gives count the text "--verbose". Joined values are split at the first '=', so "--log-file=a=b"
// gives "a=b". After "--" everything is an operand, a second "--" included.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionTableParse,
    ::testing::Values(
        ParseCase{"ValueAsNextArgument", {"--count", "5"}, "count=5 |"},
        ParseCase{"ValueAfterEquals", {"--count=5"}, "count=5 |"},
        ParseCase{"EmptyValueAfterEquals", {"--count="}, "count= |"},
        ParseCase{"ValueThatLooksLikeAnOption", {"--count", "--verbose"}, "count=--verbose |"},
        ParseCase{"ValueHoldingEquals", {"--log-file=a=b"}, "log-file=a=b |"},
        ParseCase{"ShortAliasGivesTheLongName", {"-v", "-h"}, "verbose= help= |"},
        ParseCase{"LongAliasGivesTheName", {"--log", "a", "--log=b"}, "log-file=a log-file=b |"},
        ParseCase{"RepeatedOptionKeepsEveryValue",
                  {"--count", "1", "-v", "--count=2"},
                  "count=1 verbose= count=2 |"},
        ParseCase{"OperandsBetweenOptions", {"a", "--verbose", "b"}, "verbose= | a b"},
        ParseCase{"DashAloneIsAnOperand", {"-", "--verbose"}, "verbose= | -"},
        ParseCase{"DoubleDashEndsTheOptions",
                  {"--verbose", "--", "--count", "-v", "--"},
                  "verbose= | --count -v --"},
        ParseCase{"EmptyArgumentIsAnOperand", {""}, "| "},
        ParseCase{"MissingValue", {"--verbose", "--count"}, "error: --count needs a value (N)"},
        ParseCase{"UnknownOption", {"--counts", "5"}, "error: unknown option --counts"},
        ParseCase{"UnknownOptionWithValue", {"--nope=1"}, "error: unknown option --nope=1"},
        ParseCase{"UnknownShortOption", {"-x"}, "error: unknown option -x"},
        ParseCase{"ShortOptionsAreNotBundled", {"-vh"}, "error: unknown option -vh"},
        ParseCase{"ShortAliasTakesNoEquals", {"-v=1"}, "error: unknown option -v=1"},
        ParseCase{"HeadingIsNoOption", {"--=x"}, "error: unknown option --=x"},
        ParseCase{"SwitchGivenAValue", {"--verbose=yes"}, "error: --verbose takes no value"},
        ParseCase{"SingleDashLongName", {"-count", "5"}, "error: unknown option -count"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.legend; });

TEST(OptionTableValues, TheLastValueCountsAndEveryOneIsKept) {
    OptionTable::Values values;
    std::string error;
    ASSERT_TRUE(Table().Parse({"--count", "1", "--mode", "cold", "--count=2"}, values, error));
    EXPECT_TRUE(values.Has("count"));
    EXPECT_FALSE(values.Has("verbose"));
    EXPECT_EQ(values.Get("count"), "2");
    // An option that was not given yields the fallback; All gives an empty list instead.
    EXPECT_EQ(values.Get("log-file", "none"), "none");
    EXPECT_EQ(values.All("count"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(values.All("log-file").empty());
}

// The longest entry, "--log-file FILE", has 15 characters; with two spaces before and two after,
// every text starts in column 19, counted from 0, and so do the second line of a text and the long
// alias.
TEST(OptionTableHelp, HeadingsGroupTheOptionsAlignedInOneColumn) {
    // The column follows the longest option of all groups; an empty heading leaves the empty
    // line alone; the first heading has no empty line above it (the caller's text decides).
    EXPECT_EQ(Table().HelpText(), "Starts:\n"
                                  "  --count N        number of starts\n"
                                  "  --mode MODE      hot, warm, cold or clear;\n"
                                  "                   required\n"
                                  "\n"
                                  "Output:\n"
                                  "  --verbose, -v    more on standard error\n"
                                  "  --log-file FILE  a copy of every line\n"
                                  "                   (also --log)\n"
                                  "\n"
                                  "  --help, -h       this text\n");
}

class ImpossibleValue : public ::testing::TestWithParam<ImpossibleNumber> {};

// Whatever the range, and for every kind of number.
TEST_P(ImpossibleValue, IsRefusedByEveryNumericReading) {
    const std::string text(GetParam().text);
    const std::string shown = ", not \"" + text + "\"";
    std::string error;
    EXPECT_FALSE(OptionTable::ReadNumber("lat", text, -1e9, 1e9, error));
    EXPECT_EQ(error, "--lat wants a number from -1000000000 to 1000000000" + shown);
    // The upper bound is the largest 64-bit value, so no result could lie above it; the refusal
    // has to come from the reading of the text.
    EXPECT_FALSE(OptionTable::ReadWhole("seed", text, 0, UINT64_MAX, error));
    EXPECT_EQ(error, "--seed wants a whole number from 0 to 18446744073709551615" + shown);
    // The caller's 1e9 is above what ReadSeconds allows, so the message names the lower cap:
    // 2147483.647 s is 2^31 - 1 milliseconds.
    EXPECT_FALSE(OptionTable::ReadSeconds("timeout", text, 0, 1e9, error));
    EXPECT_EQ(error, "--timeout wants a number from 0 to 2147483.647" + shown);
}

INSTANTIATE_TEST_SUITE_P(OptionTable, ImpossibleValue, ::testing::ValuesIn(kImpossibleNumbers),
                         LegendName<ImpossibleNumber>);

// One text put to three readings with different ranges, so a row may be taken by one and refused
// by another.
struct ReadingCase {
    const char* legend;
    const char* text;
    std::optional<double> number;       // ReadNumber from -10 to 86400
    std::optional<std::uint64_t> whole; // ReadWhole from 1 to 1000
    std::optional<double> seconds;      // ReadSeconds from 0.001 to 1e7, capped by the ticks
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, TakesTheValuesWithinTheRangeOnly) {
    const ReadingCase& c = GetParam();
    std::string error;
    // Two optionals are equal only when both are empty or both hold the same value, so a wrong
    // refusal and a wrong acceptance both fail here.
    EXPECT_EQ(OptionTable::ReadNumber("n", c.text, -10, 86400, error), c.number) << error;
    EXPECT_EQ(OptionTable::ReadWhole("n", c.text, 1, 1000, error), c.whole) << error;
    EXPECT_EQ(OptionTable::ReadSeconds("n", c.text, 0.001, 1e7, error), c.seconds) << error;
}

// Converts to an empty optional of either type, which keeps the rows below short.
constexpr std::nullopt_t kNo = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    OptionTable, Reading,
    ::testing::Values(ReadingCase{"Whole", "5", 5.0, 5, 5.0},
                      ReadingCase{"LeadingZeros", "007", 7.0, 7, 7.0},
                      ReadingCase{"Fraction", "0.25", 0.25, kNo, 0.25},
                      ReadingCase{"FractionWithoutZero", ".5", 0.5, kNo, 0.5},
                      ReadingCase{"Exponent", "1e3", 1000.0, kNo, 1000.0},
                      ReadingCase{"BoundsAreIncluded", "-10", -10.0, kNo, kNo},
                      ReadingCase{"UpperBoundIncluded", "86400", 86400.0, kNo, 86400.0},
                      ReadingCase{"JustAboveTheUpperBound", "86400.001", kNo, kNo, 86400.001},
                      ReadingCase{"NegativeZeroIsZero", "-0", 0.0, kNo, kNo},
                      ReadingCase{"NegativeWhole", "-1", -1.0, kNo, kNo},
                      ReadingCase{"LongestTickDuration", "2147483.647", kNo, kNo, 2147483.647},
                      // 2^32 ms: a 32-bit millisecond tick counts it as no time at all.
                      ReadingCase{"BeyondTheTicks", "4294967.296", kNo, kNo, kNo},
                      ReadingCase{"JustBeyondTheTicks", "2147483.648", kNo, kNo, kNo}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return info.param.legend; });

TEST(OptionTableChoice, AnyLetterCaseNamesTheChoiceAndARefusalListsThemAll) {
    constexpr std::string_view kModes[] = {"hot", "warm", "cold", "clear"};
    std::string error;
    // The result is the position in the list, from 0: "COLD" matches "cold" at 2.
    EXPECT_EQ(OptionTable::ReadChoice("mode", "COLD", kModes, error), 2u);
    EXPECT_EQ(OptionTable::ReadChoice("mode", "Clear", kModes, error), 3u);
    // Only a whole name matches: a shortened one, a longer one and one with a trailing space are
    // refused, as is the empty text.
    for (const char* bad : {"", "col", "colder", "cold "}) {
        EXPECT_FALSE(OptionTable::ReadChoice("mode", bad, kModes, error)) << bad;
        EXPECT_EQ(error, "--mode wants hot, warm, cold or clear, not \"" + std::string(bad) + "\"");
    }
    constexpr std::string_view kOne[] = {"GP"}, kTwo[] = {"GP", "any"};
    EXPECT_EQ(OptionTable::ListText(kOne), "GP");
    EXPECT_EQ(OptionTable::ListText(kTwo), "GP or any");
}

TEST(OptionTableRefusal, ShowsWhatWasGivenWithItsControlCharactersEscaped) {
    // The carriage return comes out as \x0d and DEL as \x7f, each with two hex digits, while the
    // printable "[2J" after the escape character stays as it is.
    EXPECT_EQ(OptionTable::Refusal("port", "a device path", "a\x1b[2J\rb\x7f"),
              "--port wants a device path, not \"a\\x1b[2J\\x0db\\x7f\"");
}

TEST(OptionTableValues, CheckedGettersGiveTheFallbackOrTheLastValueAndCheckEveryOne) {
    constexpr std::string_view kModes[] = {"hot", "cold"};
    // Returns a value, so it cannot use ASSERT_TRUE, which leaves the function with a bare return.
    const auto parse = [](std::vector<std::string> args) {
        OptionTable::Values values;
        std::string error;
        EXPECT_TRUE(Table().Parse(args, values, error)) << error;
        return values;
    };
    std::string error;
    const OptionTable::Values none = parse({});
    EXPECT_EQ(none.Whole("count", 10, 1, 100, error), 10u);
    // The fallback is not held to the range: 0.5 is below 1 here, and 300 is above 100 in the next
    // line.
    EXPECT_EQ(none.Number("count", 0.5, 1, 100, error), 0.5);
    EXPECT_EQ(none.Seconds("count", 300, 1, 100, error), 300.0);
    EXPECT_EQ(none.Choice("mode", "hot", kModes, error), "hot");

    const OptionTable::Values two = parse({"--count", "3", "--count=4", "--mode", "COLD"});
    EXPECT_EQ(two.Whole("count", 10, 1, 100, error), 4u);
    EXPECT_EQ(two.Number("count", 0, 1, 100, error), 4.0);
    EXPECT_EQ(two.Choice("mode", "hot", kModes, error), "cold") << "in the list's spelling";

    // A bad value is not passed over because a good one follows it.
    const OptionTable::Values bad = parse({"--count", "nan", "--count", "4"});
    // The error names the "nan" that failed, and neither the fallback nor the 4 after it is given
    // instead.
    EXPECT_FALSE(bad.Number("count", 0, 1, 100, error));
    EXPECT_EQ(error, "--count wants a number from 1 to 100, not \"nan\"");
    EXPECT_FALSE(bad.Whole("count", 0, 1, 100, error));
}

} // namespace
