/*
 * Matches command-line arguments against a table of options and turns the stored texts into
 * checked values on request. Parse checks only that an option exists and has a value where it
 * needs one, and records each use in Values in the order given. Ranges and choices are checked
 * later, when a caller asks Values for a number, seconds or a choice. Failures come back as false
 * or nullopt with a message in error. HelpText lists the same table.
 */
#include "tools/cli/OptionTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Help texts start in this column at the least; a longer option pushes them further right.
constexpr size_t kMinHelpColumn = 16;

// An option named rate with value name HZ and short name r reads "--rate HZ, -r".
std::string Spelling(const OptionTable::Option& option) {
    std::string text = "--" + std::string(option.name);
    if (!option.valueName.empty())
        text += " " + std::string(option.valueName);
    if (option.shortName != 0)
        text += std::string(", -") + option.shortName;
    return text;
}

// A bound as a person writes it: 0.001, 86400, -89.9999; never 1e+07.
std::string BoundText(double value) {
    char text[64];
    // Fixed notation without a precision gives the fewest digits that read back as the same
    // double. A value too long for the buffer falls back to std::to_string.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

std::string NumberRange(double min, double max) {
    return "a number from " + BoundText(min) + " to " + BoundText(max);
}

bool SameLetters(std::string_view a, std::string_view b) {
    // Folds only A to Z, so the result does not depend on the locale. With both ends given, texts
    // of different length are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Every value given for the option read by read, the last one's reading kept; fallback when
// there is none.
template <typename T, typename Read>
std::optional<T> ReadEach(const std::vector<std::string>& given, T fallback, Read read) {
    // Earlier values are read too, although the last one wins: for 5, x, 7 the x stops the loop
    // and the result is nullopt. The fallback does not go through read, so it is not held to the
    // bounds.
    std::optional<T> value = fallback;
    for (const std::string& text : given) {
        value = read(text);
        if (!value)
            break;
    }
    return value;
}

} // namespace

// Compares with the option's main name, which is what Parse stores even when the user typed the
// alias or the short form. Asking for an alias here finds nothing; the same goes for Get and All.
bool OptionTable::Values::Has(std::string_view name) const {
    return std::any_of(m_given.begin(), m_given.end(),
                       [name](const Given& given) { return given.name == name; });
}

std::string OptionTable::Values::Get(std::string_view name, std::string_view fallback) const {
    // Walks backwards so that the last use wins. An option without a value is stored with an empty
    // text, and that is returned rather than the fallback.
    for (auto it = m_given.rbegin(); it != m_given.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return std::string(fallback);
}

std::vector<std::string> OptionTable::Values::All(std::string_view name) const {
    std::vector<std::string> all;
    for (const Given& given : m_given) {
        if (given.name == name)
            all.push_back(given.value);
    }
    return all;
}

std::optional<double> OptionTable::Values::Number(std::string_view name, double fallback,
                                                  double min, double max,
                                                  std::string& error) const {
    return ReadEach<double>(All(name), fallback, [&](const std::string& text) {
        return ReadNumber(name, text, min, max, error);
    });
}

std::optional<std::uint64_t> OptionTable::Values::Whole(std::string_view name,
                                                        std::uint64_t fallback, std::uint64_t min,
                                                        std::uint64_t max,
                                                        std::string& error) const {
    return ReadEach<std::uint64_t>(All(name), fallback, [&](const std::string& text) {
        return ReadWhole(name, text, min, max, error);
    });
}

std::optional<double> OptionTable::Values::Seconds(std::string_view name, double fallback,
                                                   double min, double max,
                                                   std::string& error) const {
    return ReadEach<double>(All(name), fallback, [&](const std::string& text) {
        return ReadSeconds(name, text, min, max, error);
    });
}

std::optional<std::string> OptionTable::Values::Choice(std::string_view name,
                                                       std::string_view fallback,
                                                       std::span<const std::string_view> choices,
                                                       std::string& error) const {
    return ReadEach<std::string>(All(name), std::string(fallback),
                                 [&](const std::string& text) -> std::optional<std::string> {
                                     // Returns the spelling from choices, not the user's: JSON
                                     // typed for json comes back as json, so callers can compare
                                     // exactly.
                                     const auto index = ReadChoice(name, text, choices, error);
                                     if (!index)
                                         return std::nullopt;
                                     return std::string(choices[*index]);
                                 });
}

std::optional<double> OptionTable::ReadNumber(std::string_view name, std::string_view text,
                                              double min, double max, std::string& error) {
    double value = 0;
    // from_chars stops at the first character it cannot use, so comparing end with the end of the
    // text is what refuses "5x". It also takes no leading space or plus sign.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes "nan" and "inf" as numbers; no bound can be checked against them.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value < min || value > max) {
        error = Refusal(name, NumberRange(min, max), text);
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> OptionTable::ReadWhole(std::string_view name, std::string_view text,
                                                    std::uint64_t min, std::uint64_t max,
                                                    std::string& error) {
    std::uint64_t value = 0;
    // For an unsigned type from_chars accepts no minus sign, so "-1" is refused rather than
    // wrapped round, and a number beyond 64 bits reports an error.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        error = Refusal(name,
                        "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
                        text);
        return std::nullopt;
    }
    return value;
}

std::optional<double> OptionTable::ReadSeconds(std::string_view name, std::string_view text,
                                               double min, double max, std::string& error) {
    // The lower of the two limits counts, and a refusal names that one, not the max the caller
    // passed.
    return ReadNumber(name, text, min, std::min(max, kMaxTickSeconds), error);
}

std::optional<size_t> OptionTable::ReadChoice(std::string_view name, std::string_view text,
                                              std::span<const std::string_view> choices,
                                              std::string& error) {
    for (size_t i = 0; i < choices.size(); ++i) {
        if (SameLetters(choices[i], text))
            return i;
    }
    error = Refusal(name, ListText(choices), text);
    return std::nullopt;
}

std::string OptionTable::Refusal(std::string_view name, std::string_view wanted,
                                 std::string_view text) {
    std::string refusal = "--" + std::string(name) + " wants " + std::string(wanted) + ", not \"";
    // What was given is shown, not obeyed: a terminal's control sequence in it stays text.
    for (const char c : text) {
        // An escape byte, 0x1B, is shown as \x1b. Bytes from 0x80 up pass unchanged, so UTF-8 text
        // stays readable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            refusal += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        } else {
            refusal += c;
        }
    }
    return refusal + "\"";
}

std::string OptionTable::ListText(std::span<const std::string_view> choices) {
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i) {
        // Two choices read "a or b", three read "a, b or c".
        if (i > 0)
            text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}

const OptionTable::Option* OptionTable::Find(std::string_view name) const {
    for (const Option& option : m_options) {
        // Rows without a name are headings for HelpText. Skipping them keeps an argument such as
        // --=x, whose name is empty, from matching one. An alias leads to the same Option as the
        // main name.
        if (!option.name.empty() &&
            (option.name == name || (!option.alias.empty() && option.alias == name)))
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

// Adds to values without clearing it, and on failure leaves in it what came before the bad
// argument.
bool OptionTable::Parse(const std::vector<std::string>& args, Values& values,
                        std::string& error) const {
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as operands; the size test must come before
        // arg[0]. After "--" everything is an operand, even with a leading dash.
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            values.m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        const Option* option = nullptr;
        std::string inlineValue;
        bool hasInline = false;
        // Short options stand alone: "-ab" fits neither branch and ends as unknown. "--" also has
        // two characters, so it has to be handled before this.
        if (arg.size() == 2) {
            option = FindShort(arg[1]);
        } else if (arg[1] == '-') {
            std::string_view name = std::string_view(arg).substr(2);
            // Splits at the first '=', so --out=a=b gives the value a=b. hasInline tells --out=,
            // an empty value, from --out, which takes the next argument.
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
            values.m_given.push_back({std::string(option->name), {}});
        } else if (hasInline) {
            values.m_given.push_back({std::string(option->name), inlineValue});
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so a negative number can follow
            // its option. Moving i past it keeps it from being read again as an option or operand.
            values.m_given.push_back({std::string(option->name), args[++i]});
        } else {
            error = shown + " needs a value (" + std::string(option->valueName) + ")";
            return false;
        }
    }
    return true;
}

std::string OptionTable::HelpText() const {
    // The 4 is the two spaces before the option and at least two after it: a spelling of 20
    // characters puts the help texts in column 24.
    size_t column = kMinHelpColumn;
    for (const Option& option : m_options) {
        if (!option.name.empty())
            column = std::max(column, Spelling(option).size() + 4);
    }
    std::string text;
    for (const Option& option : m_options) {
        // A heading row: a blank line separates it from what came before, except at the top, and
        // its help text is the heading.
        if (option.name.empty()) {
            if (!text.empty())
                text += '\n';
            if (!option.help.empty())
                text += std::string(option.help) + '\n';
            continue;
        }
        std::string line = "  " + Spelling(option);
        // Only pads and cannot cut, since column was taken from the longest spelling.
        line.resize(column, ' ');
        std::string_view help = option.help;
        // Continuation lines of a help text line up under its first.
        for (size_t start = 0; start <= help.size();) {
            // An empty help still gets one pass, because start may equal its size, so the option
            // itself is printed. Setting start to end + 1 steps over the line feed, and past the
            // size after the last line.
            size_t end = help.find('\n', start);
            if (end == std::string_view::npos)
                end = help.size();
            if (start > 0)
                line = std::string(column, ' ');
            text += line;
            text += help.substr(start, end - start);
            text += '\n';
            start = end + 1;
        }
        if (!option.alias.empty())
            text += std::string(column, ' ') + "(also --" + std::string(option.alias) + ")\n";
    }
    return text;
}
