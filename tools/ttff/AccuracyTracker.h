#pragma once
// A start's accuracy against the known position: how far its first fix lies from the truth,
// horizontally and in height, and its time to accuracy. That is the time from the command to
// the first fix whose horizontal error is within the limit and stays within it, fix after
// fix, for the hold time; a GGA without a fix or position, or one outside the limit, starts
// the hold over. A hold the start's timeout cuts short leaves the time to accuracy unmeasured.
// The campaign hands it the start's counted fix and every GGA after it, and keeps reading
// until it is settled or the timeout comes.
#include "nmea/GgaReading.h"
#include "tools/ttff/PositionError.h"
#include "tools/ttff/StartRecord.h"

#include <chrono>
#include <optional>

struct CampaignHeader;
struct CampaignSummary;

class AccuracyTracker {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        TruePosition truth;
        std::optional<double> accuracyM; // none: no time to accuracy, the first fix is enough
        double holdS = 5;
    };

    explicit AccuracyTracker(Settings settings) : m_settings(settings) {}

    // The command of a start has gone out at t0.
    void Begin(Clock::time_point t0);
    // A GGA of the start from its counted fix on (that one first), arrived at `arrival`.
    void OnGga(const GgaReading::Values& gga, Clock::time_point arrival);
    // Nothing more to wait for: no limit was asked for, or the time to accuracy is known.
    bool Settled() const { return !m_settings.accuracyM || m_ttaMs.has_value(); }
    // The first fix's errors and the time to accuracy into the start's record.
    void Fill(StartRecord& record, const GgaReading::Values& firstFix) const;
    // The truth, the limit and the hold, for the reports.
    void Describe(CampaignHeader& header, CampaignSummary& summary) const;

    static constexpr double kDefaultHoldS = 5;

private:
    Settings m_settings;
    Clock::time_point m_t0;
    std::optional<Clock::time_point> m_within; // since when the fixes have been within the limit
    std::optional<long long> m_ttaMs;
};
