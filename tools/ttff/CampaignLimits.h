#pragma once
// The limits a campaign is held to (--max-p95, --max-timeouts, --max-unconfirmed): exit
// status 3 when its summary breaks one, each broken limit named on standard error.
#include "tools/cli/OptionTable.h"

#include <optional>
#include <string>

struct CampaignSummary;

struct CampaignLimits {
    std::optional<double> maxP95S;
    std::optional<long long> maxTimeouts;
    long long maxUnconfirmed = 0;

    // --max-p95 and --max-timeouts, when given; false with the refusal in error.
    static bool Read(const OptionTable::Values& values, CampaignLimits& limits, std::string& error);
    // Names each limit the summary breaks; true when it keeps them all.
    bool Within(const CampaignSummary& summary) const;
};
