#pragma once
// The summary of a set of starts: counts by result, the TTFF statistics over the starts that
// fixed after a restart the receiver showed (an unconfirmed start has no TTFF to count), and
// how far the first fixes lie from their median position. A statistic with no start to stand
// on is empty (null in the JSON).
#include "tools/ttff/StartRecord.h"

#include <optional>
#include <vector>

struct CampaignSummary {
    int n = 0;
    int fixes = 0;
    int unconfirmed = 0;
    int timeouts = 0;
    int failures = 0;
    std::optional<double> minMs, medianMs, meanMs, p90Ms, p95Ms, maxMs, stdevMs;
    // Distance of each first fix from the median latitude and longitude: the median and p95.
    std::optional<double> spreadMedianM, spreadP95M;
    // Against the known position, over the fixes' first positions: the circular error
    // probable of 50 % and 95 % (the radius round the truth holding that share of them) and
    // twice the root mean square error; and the time to accuracy over the starts that reached
    // it (ttaCount of them). Empty without --truth or --accuracy.
    std::optional<double> cep50M, cep95M, drms2M;
    std::optional<double> ttaMedianMs, ttaP95Ms;
    int ttaCount = 0;
    // The limit and the hold the time to accuracy was taken with.
    std::optional<double> accuracyM, holdS;
    // What the campaign read around the starts and did not take (empty for start-test logs):
    // fixed GGAs of other talkers than GP under --talkers GP, and sentences whose checksum
    // was wrong (none when checksums were not verified).
    std::optional<int> otherTalkerFixesIgnored;
    std::optional<int> badChecksums;
    // Whether the starts' restarts were checked for evidence (a campaign's, not the Settings
    // page's logs, whose rule takes any fix): only then does "unconfirmed" say something.
    bool restartsChecked = false;

    static CampaignSummary Of(const std::vector<StartRecord>& starts);
};
