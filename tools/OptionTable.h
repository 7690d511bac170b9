#pragma once
// A command line's options, each declared once with its help text: the parser and the --help
// text are both made from the one table, so they cannot drift apart (and the manual page can
// be checked against --help). Long options only, with an optional one-letter alias; a value
// follows as the next argument or after '='; "--" ends the options. Plain C++, so every
// command-line program of the project can use it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

class OptionTable {
public:
    // An entry with an empty name is a heading: its help text starts a group of options in
    // the --help text ("Replay:"), and the parser passes it by.
    struct Option {
        std::string_view name;      // without the dashes: "count"
        std::string_view valueName; // "N"; empty for a switch that takes no value
        std::string_view help;      // one or more lines, wrapped by the author
        char shortName = 0;         // 'h' for -h; 0 for none
    };

    // What one command line gave: the options in the order given, then the operands.
    class Values {
    public:
        bool Has(std::string_view name) const { return m_given.count(std::string(name)) != 0; }
        // The last value given for the option (a later one overrides an earlier one);
        // fallback when it was not given.
        std::string Get(std::string_view name, std::string_view fallback = {}) const;
        const std::vector<std::string>& Operands() const { return m_operands; }

    private:
        friend class OptionTable;
        std::map<std::string, std::vector<std::string>> m_given;
        std::vector<std::string> m_operands;
    };

    explicit OptionTable(std::vector<Option> options) : m_options(std::move(options)) {}

    // Parses args (without the program name). False, with a message naming the argument, for
    // an unknown option, a missing value, or a value given to a switch.
    bool Parse(const std::vector<std::string>& args, Values& values, std::string& error) const;
    // The options' lines of the --help text: "  --count N    help", aligned in one column.
    std::string HelpText() const;
    const std::vector<Option>& Options() const { return m_options; }

private:
    const Option* Find(std::string_view name) const;
    const Option* FindShort(char name) const;

    std::vector<Option> m_options;
};
