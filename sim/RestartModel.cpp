#include "RestartModel.h"

#include <algorithm>
#include <cmath>

RestartModel::Timing RestartModel::TimingOf(RestartMode mode) {
    switch (mode) {
    case RestartMode::Hot:
        // Ephemeris, time and position kept: re-lock only. Never under 1 s, since the
        // tool discards a fix that comes within a second of its start sentence.
        return {1'500, 400, 0.2, 0.5};
    case RestartMode::Warm:
        // Almanac, time and position kept; ephemeris must be collected again.
        return {30'000, 3'000, 0.5, 0.3};
    case RestartMode::Cold:
        // Almanac kept, no time or position: search the sky, then collect ephemeris.
        return {40'000, 4'000, 0.6, 0.3};
    case RestartMode::ClearMemory:
        // Nothing kept, not even the almanac.
        return {45'000, 4'000, 0.7, 0.25};
    }
    return {1'500, 400, 0.2, 0.5};
}

void RestartModel::Restart(RestartMode mode, std::int64_t simMs) {
    const Timing t = TimingOf(mode);
    ++m_restarts;
    m_acquiring = true;
    m_mode = mode;
    m_restartMs = simMs;
    const double spread = m_noise.Symmetric(SeededNoise::TtffSpread, m_restarts);
    m_ttffMs = t.nominalMs + std::llround(spread * static_cast<double>(t.spreadMs));
}

double RestartModel::SinceRestartShare(std::int64_t simMs) const {
    return static_cast<double>(simMs - m_restartMs) / static_cast<double>(m_ttffMs);
}

void RestartModel::ApplyAcquisition(std::vector<Satellite>& satellites, std::int64_t simMs) const {
    if (!m_acquiring) {
        return;
    }
    const Timing t = TimingOf(m_mode);
    const double share = SinceRestartShare(simMs);
    std::erase_if(satellites, [&](Satellite& sat) {
        const auto prn = static_cast<std::uint64_t>(sat.prn);
        // Each restart draws a new order of finding, so two restarts differ.
        const double found =
            t.findSpan * m_noise.Unit(SeededNoise::AcquisitionOrder, m_restarts, prn);
        if (share < found) {
            return true;
        }
        const double lag = t.trackLag * m_noise.Unit(SeededNoise::TrackingDelay, m_restarts, prn);
        if (share < found + lag) {
            sat.snr = Satellite::kNoSignal;
        }
        return false;
    });
}

bool RestartModel::FixAllowed(std::int64_t simMs) const {
    return !m_acquiring || simMs - m_restartMs >= m_ttffMs;
}

std::optional<RestartModel::FirstFix> RestartModel::OnFix(std::int64_t simMs) {
    if (!m_acquiring) {
        return std::nullopt;
    }
    m_acquiring = false;
    return FirstFix{m_mode, simMs - m_restartMs};
}
