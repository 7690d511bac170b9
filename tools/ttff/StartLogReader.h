#pragma once
// Reads the start-test logs that the Settings page's repeated test writes,
// QYM_GPS_NAV_INIT_{HS,WS,CS,CM}_<date>_<time>.txt: one line "NNN hh:mm:ss" per fix, the
// fix's number and its time to first fix in whole seconds, ended by CR LF. The mode is in the
// name. A line that does not read so is reported by its number and left out.
#include "tools/ttff/StartRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class StartLogReader {
public:
    struct BadLine {
        int line; // from 1
        std::string text;
    };
    struct Log {
        std::optional<std::string> mode; // hot, warm, cold, clear; empty when the name hides it
        std::vector<StartRecord> starts;
        std::vector<BadLine> badLines;
    };

    // "QYM_GPS_NAV_INIT_CS_20261224_100000.txt" (any folder) gives "cold".
    static std::optional<std::string> ModeFromName(std::string_view path);
    static Log Parse(std::string_view path, std::string_view content);
    // One line without its line end: false unless it is digits, one blank, then hours (two
    // digits or more), minutes and seconds (two digits each, below 60) between colons.
    static bool ParseLine(std::string_view line, int& number, long long& seconds);
};
