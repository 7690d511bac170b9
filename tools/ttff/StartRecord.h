#pragma once
// One start of a campaign, as the CSV row and the JSON's "starts" entry give it. What a start
// could not measure is empty, and written as null (JSON) or an empty cell (CSV).
#include <cstdint>
#include <optional>
#include <string>

enum class StartResult { Fix, Timeout, Failed };

struct StartRecord {
    int number = 0;                      // from 1
    std::string mode;                    // hot, warm, cold, clear
    std::optional<std::string> protocol; // empty for a start read back from a log
    std::optional<int64_t> sentUtcMs;    // when the command went out, ms since 1970 UTC
    StartResult result = StartResult::Failed;
    std::optional<int64_t> ttffMs;
    std::optional<int> fixQuality;
    std::optional<int> satellitesUsed;
    std::optional<double> hdop;
    std::optional<double> latitude; // degrees, north and east positive
    std::optional<double> longitude;

    static const char* ResultName(StartResult result);
};
