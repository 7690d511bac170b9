/*
 * Begin comes before a start's first OnGga, since it sets the time the result is counted from and
 * clears the last start's. OnGga then follows the current run of fixes within the limit until the
 * hold is full; from there on the result stands and later calls change nothing. Fill reads that
 * result, Describe only the settings.
 */
#include "tools/ttff/AccuracyTracker.h"

#include "tools/ttff/CampaignReport.h"

#include <cmath>

void AccuracyTracker::Begin(Clock::time_point t0) {
    m_t0 = t0;
    m_within.reset();
    m_ttaMs.reset();
}

void AccuracyTracker::OnGga(const GgaReading::Values& gga, Clock::time_point arrival) {
    // Also returns when there is no limit, so accuracyM holds a value wherever it is read below.
    if (Settled())
        return;
    bool within = false;
    if (gga.fix && gga.latitude && gga.longitude) {
        const auto offset =
            PositionError::EastNorth(m_settings.truth.latitudeDeg, m_settings.truth.longitudeDeg,
                                     *gga.latitude, *gga.longitude);
        within = PositionError::HorizontalM(offset) <= *m_settings.accuracyM;
    }
    if (!within) {
        m_within.reset();
        return;
    }
    if (!m_within)
        m_within = arrival;
    // The hold decides whether the run counts, but the time is taken to its first fix: with a hold
    // of 5 s and fixes within the limit from 12 s on, the GGA at 17 s settles it at 12000 ms.
    if (arrival - *m_within >= std::chrono::duration<double>(m_settings.holdS))
        m_ttaMs = std::chrono::duration_cast<std::chrono::milliseconds>(*m_within - m_t0).count();
}

void AccuracyTracker::Fill(StartRecord& record, const GgaReading::Values& firstFix) const {
    if (firstFix.latitude && firstFix.longitude) {
        const auto offset =
            PositionError::EastNorth(m_settings.truth.latitudeDeg, m_settings.truth.longitudeDeg,
                                     *firstFix.latitude, *firstFix.longitude);
        record.errorEastM = offset.eastM;
        record.errorNorthM = offset.northM;
        record.errorHM = PositionError::HorizontalM(offset);
    }
    // Heights above the same datum on both sides: the GGA's own is above mean sea level.
    if (m_settings.truth.heightMslM && firstFix.altitudeMslM)
        record.errorVM = *firstFix.altitudeMslM - *m_settings.truth.heightMslM;
    // Left as it was in the record when no hold was completed.
    if (m_ttaMs)
        record.ttaMs = *m_ttaMs;
}

void AccuracyTracker::Describe(CampaignHeader& header, CampaignSummary& summary) const {
    header.truth = m_settings.truth;
    header.accuracyM = m_settings.accuracyM;
    if (m_settings.accuracyM)
        header.holdS = m_settings.holdS;
    summary.accuracyM = header.accuracyM;
    summary.holdS = header.holdS;
}
