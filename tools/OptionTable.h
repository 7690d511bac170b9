#pragma once
// A command line's options, each declared once with its help text: the parser and the --help
// text are both made from the one table, so they cannot drift apart (and the manual page can
// be checked against --help). Long options only, with an optional one-letter alias; a value
// follows as the next argument or after '='; "--" ends the options. A heading between options
// groups them in the help. Plain C++, so every command-line program of the project can use it.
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

private:
    const Option* Find(std::string_view name) const;
    const Option* FindShort(char name) const;

    std::vector<Option> m_options;
};
