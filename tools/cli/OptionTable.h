#pragma once
// A command line's options, each declared once with its help text: the parser and the --help
// text are both made from the one table, so they cannot drift apart (and the manual page can
// be checked against --help). Long options only, with an optional one-letter alias; a value
// follows as the next argument or after '='; "--" ends the options. A heading between options
// groups them in the help. Plain C++, so every command-line program of the project can use it.
//
// The checked readings below give every program one form of refusal, after the program's
// name that its caller puts first: --timeout wants a number from 0.001 to 86400, not "nan".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class OptionTable {
public:
    struct Option {
        std::string_view name;      // without the dashes: "count"; empty for a heading
        std::string_view valueName; // "N"; empty for a switch that takes no value
        std::string_view help;      // one or more lines, wrapped by the author
        char shortName = 0;         // 'h' for -h; 0 for none
        // Another long name that means the same option ("receiver" for "protocol"), kept for
        // command lines written before the option was renamed; empty for none.
        std::string_view alias = {};
    };

    // Not an option but a line of the help above the options that follow it, after an empty
    // line: "Replay:". An empty text gives the empty line alone.
    static Option Heading(std::string_view text) { return Option{{}, {}, text}; }

    // What one command line gave: the options in the order given, then the operands.
    class Values {
    public:
        struct Given {
            std::string name; // as declared, whichever spelling was used
            std::string value;
        };

        bool Has(std::string_view name) const;
        // The last value given for the option (a later one overrides an earlier one);
        // fallback when it was not given.
        std::string Get(std::string_view name, std::string_view fallback = {}) const;
        // Every value given for the option, in the order given, for one that may repeat.
        std::vector<std::string> All(std::string_view name) const;
        // Every option given, in the order given, for a program that reads them one by one.
        const std::vector<Given>& InOrder() const { return m_given; }
        const std::vector<std::string>& Operands() const { return m_operands; }

        // The option's value read as the OptionTable::Read functions below read it; fallback,
        // unchecked, when it was not given. Every value given is checked, so that a bad one
        // is not passed over for a later one; the last counts. Nothing, with the refusal in
        // error, for a bad value.
        std::optional<double> Number(std::string_view name, double fallback, double min, double max,
                                     std::string& error) const;
        std::optional<std::uint64_t> Whole(std::string_view name, std::uint64_t fallback,
                                           std::uint64_t min, std::uint64_t max,
                                           std::string& error) const;
        std::optional<double> Seconds(std::string_view name, double fallback, double min,
                                      double max, std::string& error) const;
        // The choice in its spelling from the list, whatever the letter case given.
        std::optional<std::string> Choice(std::string_view name, std::string_view fallback,
                                          std::span<const std::string_view> choices,
                                          std::string& error) const;

    private:
        friend class OptionTable;
        std::vector<Given> m_given;
        std::vector<std::string> m_operands;
    };

    explicit OptionTable(std::vector<Option> options) : m_options(std::move(options)) {}

    // Parses args (without the program name). False, with a message naming the argument, for
    // an unknown option, a missing value, or a value given to a switch.
    bool Parse(const std::vector<std::string>& args, Values& values, std::string& error) const;
    // The options' lines of the --help text: "  --count N    help", aligned in one column,
    // with the headings between them.
    std::string HelpText() const;
    // The options and headings, as declared.
    const std::vector<Option>& Options() const { return m_options; }

    // The longest duration a wrapping 32-bit count of milliseconds tells from one that has
    // not begun yet: 2^31 - 1 ms, a little under 25 days. The start rule's ticks are such.
    static constexpr double kMaxTickSeconds = 2147483.647;

    // Checked readings of one value given for the option name. Each gives nothing, with
    // error set to the refusal, for a text it does not take.
    // A decimal number, the whole text, finite, from min to max: "nan", "inf", "1e400",
    // "5s", " 5" and "" are refused, as a sign outside the range is.
    static std::optional<double> ReadNumber(std::string_view name, std::string_view text,
                                            double min, double max, std::string& error);
    // Decimal digits alone, from min to max, within 64 bits.
    static std::optional<std::uint64_t> ReadWhole(std::string_view name, std::string_view text,
                                                  std::uint64_t min, std::uint64_t max,
                                                  std::string& error);
    // A number of seconds from min to max, where max is at most kMaxTickSeconds, so that
    // the duration still fits the millisecond ticks it is compared in.
    static std::optional<double> ReadSeconds(std::string_view name, std::string_view text,
                                             double min, double max, std::string& error);
    // The index of the choice the text names, in any letter case.
    static std::optional<size_t> ReadChoice(std::string_view name, std::string_view text,
                                            std::span<const std::string_view> choices,
                                            std::string& error);
    // The one form of a refusal: --name wants wanted, not "text".
    static std::string Refusal(std::string_view name, std::string_view wanted,
                               std::string_view text);
    // "a, b or c", as a refusal and a help text list choices.
    static std::string ListText(std::span<const std::string_view> choices);

private:
    const Option* Find(std::string_view name) const;
    const Option* FindShort(char name) const;

    std::vector<Option> m_options;
};
