#pragma once
// The summary of a set of starts: counts by result, the TTFF statistics over the starts that
// fixed, and how far the first fixes lie from their median position. A statistic with no
// start to stand on is empty (null in the JSON).
#include "tools/ttff/StartRecord.h"

#include <optional>
#include <vector>

struct CampaignSummary {
    int n = 0;
    int fixes = 0;
    int timeouts = 0;
    int failures = 0;
    std::optional<double> minMs, medianMs, meanMs, p90Ms, p95Ms, maxMs, stdevMs;
    // Distance of each first fix from the median latitude and longitude: the median and p95.
    std::optional<double> spreadMedianM, spreadP95M;

    static CampaignSummary Of(const std::vector<StartRecord>& starts);
};
