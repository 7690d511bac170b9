// The option table every command-line program parses with: what a command line gives, how a
// bad one is named, and the help made from the same declarations.
#include "tools/OptionTable.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const OptionTable& Table() {
    static const OptionTable table({
        OptionTable::Heading("Starts:"),
        {"count", "N", "number of starts"},
        {"mode", "MODE", "hot, warm, cold or clear;\nrequired"},
        OptionTable::Heading("Output:"),
        {"verbose", "", "more on standard error", 'v'},
        {"log-file", "FILE", "a copy of every line"},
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
    for (const OptionTable::Values::Given& given : values.InOrder())
        text += given.name + "=" + given.value + " ";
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

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionTableParse,
    ::testing::Values(
        ParseCase{"ValueAsNextArgument", {"--count", "5"}, "count=5 |"},
        ParseCase{"ValueAfterEquals", {"--count=5"}, "count=5 |"},
        ParseCase{"EmptyValueAfterEquals", {"--count="}, "count= |"},
        ParseCase{"ValueThatLooksLikeAnOption", {"--count", "--verbose"}, "count=--verbose |"},
        ParseCase{"ValueHoldingEquals", {"--log-file=a=b"}, "log-file=a=b |"},
        ParseCase{"ShortAliasGivesTheLongName", {"-v", "-h"}, "verbose= help= |"},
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
    EXPECT_EQ(values.Get("log-file", "none"), "none");
    EXPECT_EQ(values.All("count"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(values.All("log-file").empty());
}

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
                                  "\n"
                                  "  --help, -h       this text\n");
}

} // namespace
