/*
 * Parses a command line against the option table and lays out the same table as help. Parse goes
 * through the arguments once, looks each option up by its long or short name, and stores its value
 * under the long name, so Values is asked by long names only. Parse adds to the Values it is
 * given, and after an error they keep what was read up to there.
 */
#include "tools/OptionTable.h"

#include <algorithm>

namespace {

// Help texts start in this column at the least; a longer option pushes them further right.
constexpr size_t kMinHelpColumn = 16;

// Gives "--count N, -c" for name "count", value "N" and letter 'c'. HelpText both measures and
// prints this text, so the columns agree.
std::string Spelling(const OptionTable::Option& option) {
    std::string text = "--" + std::string(option.name);
    if (!option.valueName.empty())
        text += " " + std::string(option.valueName);
    if (option.shortName != 0)
        text += std::string(", -") + option.shortName;
    return text;
}

} // namespace

std::string OptionTable::Values::Get(std::string_view name, std::string_view fallback) const {
    auto it = m_given.find(std::string(name));
    // back() needs no check: Parse adds an element whenever it makes an entry. A switch that was
    // given yields an empty string, not the fallback.
    return it == m_given.end() ? std::string(fallback) : it->second.back();
}

const OptionTable::Option* OptionTable::Find(std::string_view name) const {
    for (const Option& option : m_options) {
        // Without the test for an empty name, "--=x" would match a heading.
        if (!option.name.empty() && option.name == name)
            return &option;
    }
    return nullptr;
}

const OptionTable::Option* OptionTable::FindShort(char name) const {
    for (const Option& option : m_options) {
        if (option.shortName != 0 && option.shortName == name)
            return &option;
    }
    return nullptr;
}

bool OptionTable::Parse(const std::vector<std::string>& args, Values& values,
                        std::string& error) const {
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" everything is an operand, dashes or not. A lone "-" and an empty argument are
        // operands too.
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            values.m_operands.push_back(arg);
            continue;
        }
        // Must come before the two-character test, which would look it up as the short option '-'.
        if (arg == "--") {
            options = false;
            continue;
        }
        const Option* option = nullptr;
        std::string inlineValue;
        bool hasInline = false;
        // Short options stand alone: "-n5" or "-ab" fits neither branch and is reported as
        // unknown.
        if (arg.size() == 2) {
            option = FindShort(arg[1]);
        } else if (arg[1] == '-') {
            std::string_view name = std::string_view(arg).substr(2);
            // Split at the first '=', so "--out=a=b" gives the value "a=b". "--out=" gives an
            // empty value, which hasInline tells from none at all.
            if (const size_t eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = std::string(name.substr(eq + 1));
                hasInline = true;
                name = name.substr(0, eq);
            }
            option = Find(name);
        }
        if (option == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        const std::string shown = "--" + std::string(option->name);
        if (option->valueName.empty()) {
            if (hasInline) {
                error = shown + " takes no value";
                return false;
            }
            values.m_given[std::string(option->name)].emplace_back();
        } else if (hasInline) {
            values.m_given[std::string(option->name)].push_back(inlineValue);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even with a leading dash; ++i
            // keeps it from being parsed again.
            values.m_given[std::string(option->name)].push_back(args[++i]);
        } else {
            error = shown + " needs a value (" + std::string(option->valueName) + ")";
            return false;
        }
    }
    return true;
}

std::string OptionTable::HelpText() const {
    size_t column = kMinHelpColumn;
    for (const Option& option : m_options) {
        // Two spaces of indent and at least two before the help: "--count N" needs 9 + 4 = 13 and
        // stays at column 16, while a spelling of 20 moves every help text to 24.
        if (!option.name.empty())
            column = std::max(column, Spelling(option).size() + 4);
    }
    std::string text;
    for (const Option& option : m_options) {
        if (option.name.empty()) {
            text += "\n" + std::string(option.help) + "\n";
            continue;
        }
        std::string line = "  " + Spelling(option);
        line.resize(column, ' ');
        std::string_view help = option.help;
        // Continuation lines of a help text line up under its first.
        for (size_t start = 0; start <= help.size();) {
            size_t end = help.find('\n', start);
            if (end == std::string_view::npos)
                end = help.size();
            if (start > 0)
                line = std::string(column, ' ');
            text += line;
            text += help.substr(start, end - start);
            text += '\n';
            // Past the last line this exceeds help.size() and ends the loop. An empty help text
            // still gets its option printed.
            start = end + 1;
        }
    }
    return text;
}
