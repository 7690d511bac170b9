#pragma once
// Reads the start-test logs that the Settings page's repeated test writes (StartLog: the mode
// in the name, a line per fix). A line that does not read so is reported by its number and
// left out.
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

    static Log Parse(std::string_view path, std::string_view content);
};
