#pragma once
// One start of a campaign, as the CSV row and the JSON's "starts" entry give it. What a start
// could not measure is empty, and written as null (JSON) or an empty cell (CSV).
#include "gps/ReceiverFamily.h"

#include <cstdint>
#include <optional>
#include <string>

// A fix after a restart the receiver showed it took; no fix within the timeout; a fix (or
// something like one) without any sign of a restart, so no TTFF can be stood behind; the port
// hung up.
enum class StartResult { Fix, Timeout, Unconfirmed, Failed };

// How the receiver showed that it took the restart: its family's acknowledgement, a GGA
// without a fix after one with, no GGA for two epochs, or nothing at all, taken on trust
// (--assume-restart).
enum class RestartEvidence { Acknowledged, FixLost, Silent, Assumed };

struct StartRecord {
    int number = 0; // from 1
    // Empty for a log whose name hides it, or a report's start of no mode the tool knows.
    std::optional<RestartMode> mode;
    std::optional<std::string> protocol; // empty for a start read back from a log
    std::optional<int64_t> sentUtcMs;    // when the command went out, ms since 1970 UTC
    StartResult result = StartResult::Failed;
    std::optional<RestartEvidence> restart; // empty when none came (or for a log's start)
    std::optional<int64_t> ttffMs;
    std::optional<int> fixQuality;
    std::optional<int> satellitesUsed;
    std::optional<double> hdop;
    std::optional<double> latitude; // degrees, north and east positive
    std::optional<double> longitude;
    // Against the known position (--truth): the first fix's offset east and north and its
    // horizontal distance, its height above the known one (all metres), and the time to
    // accuracy (--accuracy) from the command.
    std::optional<double> errorEastM, errorNorthM, errorHM, errorVM;
    std::optional<int64_t> ttaMs;

    // "hot", "warm", "cold" or "clear"; empty when the mode is not known.
    std::optional<std::string> ModeName() const;
    static const char* ResultName(StartResult result);
    // "acknowledged", "fix lost", "silent", "assumed".
    static const char* EvidenceName(RestartEvidence evidence);
};
