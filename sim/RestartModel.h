#pragma once

#include "Satellite.h"
#include "SeededNoise.h"

#include "gps/ReceiverFamily.h"

#include <cstdint>
#include <optional>
#include <vector>

// What a navigation initialisation does to the receiver: from the restart until the
// time to first fix it reports no fix, and the satellites come back one by one —
// first listed in view with no signal, then tracked. The time to first fix depends on
// the reset mode (how much the receiver kept: ephemeris, almanac, time, nothing) with
// a seeded spread; all times are simulated milliseconds.
class RestartModel {
public:
    struct FirstFix {
        RestartMode mode;
        std::int64_t ttffMs;
    };

    struct Timing {
        std::int64_t nominalMs; // time to first fix before the spread
        std::int64_t spreadMs;  // up to this much earlier or later, uniformly
        double findSpan;        // satellites are listed within this share of the TTFF
        double trackLag;        // and tracked up to this share of the TTFF later
    };

    static Timing TimingOf(RestartMode mode);

    explicit RestartModel(const SeededNoise& noise) : m_noise(noise) {}

    void Restart(RestartMode mode, std::int64_t simMs);

    // True from a restart until its first fix has been reported.
    bool Acquiring() const { return m_acquiring; }
    RestartMode Mode() const { return m_mode; }
    std::int64_t RestartMs() const { return m_restartMs; }
    std::int64_t PlannedTtffMs() const { return m_ttffMs; }

    // During acquisition: drops the satellites not found yet and blanks the signal of
    // those found but not yet tracked.
    void ApplyAcquisition(std::vector<Satellite>& satellites, std::int64_t simMs) const;

    // Whether a fix may be reported at simMs (always, outside acquisition).
    bool FixAllowed(std::int64_t simMs) const;

    // Tell the model an epoch at simMs reports a fix; the first after a restart ends
    // the acquisition and is returned with its time to first fix.
    std::optional<FirstFix> OnFix(std::int64_t simMs);

private:
    double SinceRestartShare(std::int64_t simMs) const;

    SeededNoise m_noise;
    bool m_acquiring = false;
    RestartMode m_mode = RestartMode::Hot;
    std::int64_t m_restartMs = 0;
    std::int64_t m_ttffMs = 0;
    std::uint64_t m_restarts = 0;
};
