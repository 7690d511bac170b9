/*
 * Composes the progress text of a campaign: the start's mode and number, then its wait or outcome,
 * then a bracketed tally of the starts done. The strings are only returned; printing is left to
 * the caller.
 */
#include "tools/ttff/ProgressLine.h"

#include "tools/ttff/CampaignSummary.h"
#include <cstdio>

namespace {

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Head(std::optional<RestartMode> mode, int number, int count) {
    const std::string_view name = mode ? ReceiverFamily::RestartModeName(*mode) : "";
    return std::string(name) + " " + std::to_string(number) + "/" + std::to_string(count);
}

} // namespace

std::string ProgressLine::Tally(const std::vector<StartRecord>& done, bool withLast) {
    std::vector<std::string> parts;
    // The list is empty while the first start is waiting, so there may be no last one to show.
    if (withLast && !done.empty()) {
        const StartRecord& last = done.back();
        // Converting before the division keeps the tenths: 41234 ms shows as "41.2 s". A start
        // without a time shows the name of its result instead.
        parts.push_back("last " + (last.ttffMs ? Seconds(static_cast<double>(*last.ttffMs) / 1000)
                                               : StartRecord::ResultName(last.result)));
    }
    // Recomputed from all the starts on each call, so no running totals need to be kept in step.
    const CampaignSummary summary = CampaignSummary::Of(done);
    if (summary.medianMs)
        parts.push_back("median " + Seconds(*summary.medianMs / 1000));
    if (summary.unconfirmed > 0)
        parts.push_back(std::to_string(summary.unconfirmed) + " unconfirmed");
    if (summary.timeouts > 0)
        parts.push_back(Counted(summary.timeouts, "timeout", "timeouts"));
    if (summary.failures > 0)
        parts.push_back(Counted(summary.failures, "failure", "failures"));
    // With nothing to tell, the line ends without an empty pair of brackets.
    if (parts.empty())
        return {};
    std::string text = "  (";
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? ", " : "") + parts[i];
    return text + ")";
}

std::string ProgressLine::Waiting(RestartMode mode, int number, int count, double waitedS,
                                  const std::vector<StartRecord>& done) {
    return Head(mode, number, count) + "  waiting " + Seconds(waitedS) + Tally(done, true);
}

std::string ProgressLine::Finished(int count, const std::vector<StartRecord>& done) {
    // The list must already hold the finished start: back() on an empty one is undefined.
    const StartRecord& last = done.back();
    const std::string outcome = last.ttffMs
                                    ? "fix " + Seconds(static_cast<double>(*last.ttffMs) / 1000)
                                    : std::string(StartRecord::ResultName(last.result));
    // The tally leaves out the last start because the outcome just before it says the same.
    return Head(last.mode, last.number, count) + "  " + outcome + Tally(done, false);
}
