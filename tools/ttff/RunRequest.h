#pragma once
// What a run's command line asks for, once every value has been checked: the start loop's
// settings, the receivers (each --port with its own family and speed), the limits and, with
// --truth, the accuracy to measure. Unset values come from the settings file where it has
// them (the protocol, the talkers, the checksums), else from the defaults of --help.
#include "tools/cli/OptionTable.h"
#include "tools/ttff/AccuracyTracker.h"
#include "tools/ttff/CampaignLimits.h"
#include "tools/ttff/PortChoice.h"
#include "tools/ttff/ProtocolChoice.h"
#include "tools/ttff/StartCampaign.h"
#include "tools/ttff/TtffLink.h"

#include <optional>
#include <string>
#include <vector>

struct RunRequest {
    StartCampaign::Settings settings;
    ProtocolChoice protocol; // of one receiver: its own, else --protocol's
    int baud = 57600;
    int retries = TtffLink::kReopenTries;
    double waitPortS = 5;
    CampaignLimits limits;
    // As --port gave them, each with its family and speed (its own, else --protocol's and
    // --baud's).
    std::vector<PortChoice> ports;
    std::optional<AccuracyTracker::Settings> accuracy; // with --truth

    // False, with the message for the usage error, when an option is missing or a value is
    // wrong: the first value refused is the one named.
    static bool Read(const OptionTable::Values& values, RunRequest& request, std::string& error);

    // The longest start, settle or minimum interval: a day is far beyond any receiver's first
    // fix and well within the start rule's millisecond ticks.
    static constexpr double kLongestSeconds = 86400;

private:
    // --mode, --protocol, --talkers, --checksums and --assume-restart.
    static bool ReadChoices(const OptionTable::Values& values, RunRequest& request,
                            std::string& error);
    static bool ReadPorts(const OptionTable::Values& values, RunRequest& request,
                          std::string& error);
    // The numbers and the limits.
    static bool ReadNumbers(const OptionTable::Values& values, RunRequest& request,
                            std::string& error);
    // --truth, --accuracy and --hold.
    static bool ReadAccuracy(const OptionTable::Values& values, RunRequest& request,
                             std::string& error);
};
