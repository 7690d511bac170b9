/*
 * Reads the limits on p95 and timeouts from the command line and holds a campaign's summary
 * against them. A limit that was not given stays empty and is not checked, but the one on
 * unconfirmed starts always applies, with 0 as its default. The p95 limit is in seconds, the
 * summary's p95 in milliseconds.
 */
#include "tools/ttff/CampaignLimits.h"

#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/CampaignSummary.h"
#include "tools/ttff/TtffConsole.h"

bool CampaignLimits::Read(const OptionTable::Values& values, CampaignLimits& limits,
                          std::string& error) {
    if (values.Has("max-p95")) {
        limits.maxP95S = values.Number("max-p95", 0, 0, 1e7, error);
        if (!limits.maxP95S)
            return false;
    }
    if (values.Has("max-timeouts")) {
        const auto most = values.Whole("max-timeouts", 0, 0, 1'000'000'000, error);
        if (!most)
            return false;
        limits.maxTimeouts = static_cast<long long>(*most);
    }
    return true;
}

bool CampaignLimits::Within(const CampaignSummary& summary) const {
    // Collected rather than returned at once, so that one run names all the limits broken.
    bool within = true;
    if (maxP95S) {
        const std::string limit = CampaignReport::NumberText(*maxP95S, 3) + " s";
        if (!summary.p95Ms) {
            // A campaign without a p95 cannot show that it kept the limit, so it counts as
            // breaking it.
            TtffConsole::Complain("limit broken: no fix to take a p95 from (--max-p95 " + limit +
                                  ")");
            within = false;
        } else if (*summary.p95Ms > *maxP95S * 1000.0) {
            // The limit itself is still allowed: with 30 s, 30000 ms passes and 30001 ms does not.
            TtffConsole::Complain("limit broken: p95 " +
                                  CampaignReport::NumberText(*summary.p95Ms / 1000, 3) +
                                  " s is above --max-p95 " + limit);
            within = false;
        }
    }
    if (maxTimeouts && summary.timeouts > *maxTimeouts) {
        TtffConsole::Complain("limit broken: " + std::to_string(summary.timeouts) +
                              " timeouts, more than --max-timeouts " +
                              std::to_string(*maxTimeouts));
        within = false;
    }
    if (summary.unconfirmed > maxUnconfirmed) {
        TtffConsole::Complain("limit broken: " + std::to_string(summary.unconfirmed) +
                              " unconfirmed starts (no sign that the receiver restarted), more "
                              "than --max-unconfirmed " +
                              std::to_string(maxUnconfirmed));
        within = false;
    }
    return within;
}
