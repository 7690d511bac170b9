/*
 * Reduces a list of starts to one CampaignSummary. Of walks the list once to count results and
 * gather TTFFs, then hands the same list and the summary it is filling to Spread and Accuracy,
 * which each set their own fields. The TTFFs, distances and times to accuracy are sorted before
 * percentiles are taken of them. The accuracy limit, the hold, the sentence counters and
 * restartsChecked keep their defaults here, so a caller that knows them sets them afterwards.
 */
#include "tools/ttff/CampaignSummary.h"

#include "tools/cli/SampleStatistics.h"
#include "tools/ttff/PositionError.h"

#include <algorithm>

namespace {

// Each axis gets its own median, so the centre need not be a position that was ever reported. The
// sorting is done on copies: lats[i] and lons[i] belong to one fix, and sorting them in place
// would pair coordinates of different fixes.
void Spread(const std::vector<StartRecord>& starts, CampaignSummary& summary) {
    std::vector<double> lats, lons;
    for (const StartRecord& s : starts) {
        if (s.result == StartResult::Fix && s.latitude && s.longitude) {
            lats.push_back(*s.latitude);
            lons.push_back(*s.longitude);
        }
    }
    // Percentile's results are dereferenced below, which needs at least one position; without one
    // the spread stays empty.
    if (lats.empty())
        return;
    std::vector<double> distances;
    {
        std::vector<double> sortedLats = lats, sortedLons = lons;
        std::sort(sortedLats.begin(), sortedLats.end());
        std::sort(sortedLons.begin(), sortedLons.end());
        const double medianLat = *SampleStatistics::Percentile(sortedLats, 50);
        const double medianLon = *SampleStatistics::Percentile(sortedLons, 50);
        for (size_t i = 0; i < lats.size(); ++i)
            distances.push_back(
                SampleStatistics::DistanceM(medianLat, medianLon, lats[i], lons[i]));
    }
    std::sort(distances.begin(), distances.end());
    summary.spreadMedianM = SampleStatistics::Percentile(distances, 50);
    summary.spreadP95M = SampleStatistics::Percentile(distances, 95);
}

// Errors and times are gathered independently, since a fix may have an error and yet no time to
// accuracy; ttaCount can therefore be below the number of fixes.
void Accuracy(const std::vector<StartRecord>& starts, CampaignSummary& summary) {
    std::vector<double> errors, tta;
    for (const StartRecord& s : starts) {
        if (s.result != StartResult::Fix)
            continue;
        if (s.errorHM)
            errors.push_back(*s.errorHM);
        if (s.ttaMs)
            tta.push_back(static_cast<double>(*s.ttaMs));
    }
    summary.cep50M = PositionError::Cep(errors, 50);
    summary.cep95M = PositionError::Cep(errors, 95);
    summary.drms2M = PositionError::Drms2(errors);
    std::sort(tta.begin(), tta.end());
    summary.ttaMedianMs = SampleStatistics::Percentile(tta, 50);
    summary.ttaP95Ms = SampleStatistics::Percentile(tta, 95);
    summary.ttaCount = static_cast<int>(tta.size());
}

} // namespace

CampaignSummary CampaignSummary::Of(const std::vector<StartRecord>& starts) {
    CampaignSummary summary;
    std::vector<double> ttff;
    for (const StartRecord& s : starts) {
        ++summary.n;
        switch (s.result) {
        case StartResult::Fix:
            // A fix without a TTFF still counts here, so fixes can exceed the number of values
            // behind the TTFF statistics.
            ++summary.fixes;
            if (s.ttffMs)
                ttff.push_back(static_cast<double>(*s.ttffMs));
            break;
        case StartResult::Unconfirmed:
            ++summary.unconfirmed;
            break;
        case StartResult::Timeout:
            ++summary.timeouts;
            break;
        case StartResult::Failed:
            ++summary.failures;
            break;
        }
    }
    std::sort(ttff.begin(), ttff.end());
    if (!ttff.empty()) {
        summary.minMs = ttff.front();
        summary.maxMs = ttff.back();
    }
    summary.medianMs = SampleStatistics::Percentile(ttff, 50);
    summary.p90Ms = SampleStatistics::Percentile(ttff, 90);
    summary.p95Ms = SampleStatistics::Percentile(ttff, 95);
    summary.meanMs = SampleStatistics::Mean(ttff);
    summary.stdevMs = SampleStatistics::SampleStdev(ttff);
    Spread(starts, summary);
    Accuracy(starts, summary);
    return summary;
}
