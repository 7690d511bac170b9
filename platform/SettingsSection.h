#pragma once
// A section of the settings file whose keys the program itself reads ([nmea], [receiver]):
// FixoraConfig reads the file and the environment as it reads its own sections, and hands the
// section each of its lines; the section knows its keys and which values each may take.
// A section is handed to FixoraConfig::AddSection by a static object of its own file, so it is
// known before the settings are first read in every program that asks for its values; to a
// program that never does, its lines are those of an unknown section.
#include "FixoraConfig.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

class SettingsSection {
public:
    virtual ~SettingsSection() = default;

    // The section's name in lower case, as in "[nmea]".
    virtual std::string_view Name() const = 0;
    // Its keys in lower case, in the order their variables (FIXORA_<SECTION>_<KEY>) are read.
    virtual std::vector<std::string_view> Keys() const = 0;
    // A reading begins: every value the reading sets starts from its default.
    virtual void Restart() = 0;
    // One value for one of Keys(), trimmed: what is wrong with it (the value before it stays),
    // or empty when it is taken.
    virtual std::string Take(std::string_view key, const std::string& value) = 0;
    // The reading is over: what it took replaces, all at once, what was in use.
    virtual void Publish() = 0;

protected:
    // Reads the settings if nothing has yet: a section asked for its values before anything
    // else of the settings was must not answer with its defaults, nor have a value set for
    // the run replaced by the first reading.
    static void ReadOnce() { FixoraConfig::Instance(); }
    // A value as the file's lines are read: without the white space around it.
    static std::string_view Trimmed(std::string_view text) {
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }
    // Whether text is the lower-case name in any letter case: values are not case-sensitive.
    static bool Names(std::string_view text, std::string_view name) {
        return std::equal(text.begin(), text.end(), name.begin(), name.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    }
};
