/*
 * Works out what the simulated receiver sends in an epoch. Epoch turns the index into simulated
 * time, Report builds the fix from the orbits, the sky view, the restart model and the satellite
 * geometry, and Sentences and DebugLines put that report into text. The orbits, sky view and
 * restart model are all built on the one seeded m_noise. Commands change state that later reports
 * read, so a restart must be handled before the epochs it is to affect, and TakeFirstFix is called
 * after them.
 */
#include "ReceiverSimulation.h"

#include "DilutionOfPrecision.h"
#include "FamilyGreeting.h"
#include "Geodesy.h"
#include "NmeaWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// A knot is a nautical mile of 1852 m per hour, so 10 knots are about 5.14 m/s.
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

// The reported position wanders round the true one by a few metres, more when the
// geometry is poor, over tens of seconds: what a receiver standing still shows.
constexpr double kWanderHorizontalM = 1.5;
constexpr double kWanderVerticalM = 2.5;
// Divides the UTC seconds, so the argument of the smooth noise moves on by 1 every 20 s.
constexpr double kWanderPeriodS = 20.0;
// The error model's vertical deviation against the horizontal one's, and how fast the bias
// after a restart fades.
constexpr double kNoiseVerticalRatio = 1.5;
// With a bias of 100 m, about 37 m are left after 10 s and 5 m after 30 s.
constexpr double kRestartBiasTauS = 10.0;

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// m_noise must stay declared before m_skyView and m_restart, which are built from it.
ReceiverSimulation::ReceiverSimulation(const Setup& setup)
    : m_setup(setup), m_noise(setup.seed), m_skyView(m_noise), m_restart(m_noise) {
    m_orbits.emplace_back(m_noise, setup.satellites);
    if (setup.talkers == Talkers::Gn) {
        for (const Constellation system : SatelliteOrbits::kSystems) {
            // GPS is already in the list with the configured count; a second entry would put its
            // satellites in the sky twice.
            if (system != Constellation::GPS) {
                m_orbits.emplace_back(m_noise, system);
            }
        }
    }
}

std::int64_t ReceiverSimulation::EpochSimMs(std::int64_t index) const {
    // Computed from the index, not by adding up periods, so rounding does not build up: at 3 Hz
    // epochs 1, 2 and 3 fall at 333, 667 and 1000 ms.
    return std::llround(static_cast<double>(index) * 1000.0 / m_setup.rateHz);
}

GeodeticPosition ReceiverSimulation::TruePosition(std::int64_t simMs) const {
    const double distance =
        m_setup.speedKnots * kMetresPerSecondPerKnot * static_cast<double>(simMs) / 1000.0;
    // Course runs clockwise from north, so the cosine gives the north part and the sine the east
    // part: a course of 90 degrees moves due east.
    const double course = Geodesy::ToRadians(m_setup.courseDeg);
    return Geodesy::Offset(m_setup.position, distance * std::cos(course),
                           distance * std::sin(course));
}

// More than a query: on a fix it informs the restart model and may set m_firstFix, so it is not
// const and an extra call for an epoch is not neutral.
EpochReport ReceiverSimulation::Report(std::int64_t simMs) {
    EpochReport epoch;
    epoch.utcMs = m_setup.utcStartMs + simMs;
    const GeodeticPosition position = TruePosition(simMs);
    const double utcSeconds = static_cast<double>(epoch.utcMs) / 1000.0;

    for (const SatelliteOrbits& orbits : m_orbits) {
        m_skyView.AddVisible(orbits, position, utcSeconds, epoch.satellites);
    }
    // Gn output drops low satellites by elevation and has no limit on their number here; Gp output
    // keeps the kMaxInView highest instead, and does so after the acquisition step.
    if (m_setup.talkers == Talkers::Gn) {
        std::erase_if(epoch.satellites, [](const Satellite& sat) {
            return sat.elevationDeg < SkyView::kMultiSystemMaskDeg;
        });
    }
    ApplyAcquisition(epoch.satellites, simMs);
    if (m_setup.talkers == Talkers::Gp) {
        SkyView::KeepHighest(epoch.satellites, SkyView::kMaxInView);
    }

    int usable = 0;
    for (Satellite& sat : epoch.satellites) {
        // Provisional: the flag is taken back below if the epoch ends without a fix.
        sat.used = sat.Tracked() && sat.elevationDeg >= SkyView::kTrackingMaskDeg;
        usable += sat.used ? 1 : 0;
    }
    std::optional<DilutionOfPrecision> dop;
    if (m_restart.FixAllowed(simMs)) {
        // Four satellites solve for three coordinates and the clock, three when the height is
        // held. If the 3D computation yields nothing, the 2D one is still tried, as four or more
        // also satisfy the second test.
        if (usable >= 4 && (dop = DilutionOfPrecision::Compute(epoch.satellites, true))) {
            epoch.fixMode = EpochReport::kFix3D;
        } else if (usable >= 3 && (dop = DilutionOfPrecision::Compute(epoch.satellites, false))) {
            epoch.fixMode = EpochReport::kFix2D;
        }
    }
    // Without a fix no satellite may count as used, and position, speed and course keep the
    // defaults of EpochReport.
    if (!epoch.HasFix()) {
        for (Satellite& sat : epoch.satellites) {
            sat.used = false;
        }
        return epoch;
    }
    // The branches that set fixMode have also filled dop, so this relies on HasFix() being true
    // for those two modes alone.
    epoch.dop = *dop;
    // Stored just when there is a value, so a later epoch does not wipe a first fix that nobody
    // has taken yet.
    if (auto first = m_restart.OnFix(simMs)) {
        m_firstFix = first;
    }

    if (m_setup.noiseM > 0.0 || m_setup.restartBiasM > 0.0) {
        // Keyed by the epoch's time, so that an epoch's error is its own whatever came before.
        const auto key = static_cast<std::uint64_t>(simMs);
        // The last argument, 0 to 2, gives each axis its own draw within the same epoch.
        double north = m_setup.noiseM * m_noise.Gaussian(SeededNoise::PositionError, key, 0);
        double east = m_setup.noiseM * m_noise.Gaussian(SeededNoise::PositionError, key, 1);
        const double up = kNoiseVerticalRatio * m_setup.noiseM *
                          m_noise.Gaussian(SeededNoise::PositionError, key, 2);
        // A receiver that has not been restarted has no restart time to fade from, so it gets no
        // bias.
        if (m_restarted) {
            const double since = static_cast<double>(simMs - m_restart.RestartMs()) / 1000.0;
            const double bias =
                m_setup.restartBiasM * std::exp(-std::max(since, 0.0) / kRestartBiasTauS);
            // Keyed by the time of the restart, so the direction stays the same from epoch to
            // epoch and the error shrinks along one straight line.
            const double direction =
                2.0 * std::numbers::pi *
                m_noise.Unit(SeededNoise::RestartBias,
                             static_cast<std::uint64_t>(m_restart.RestartMs()));
            north += bias * std::cos(direction);
            east += bias * std::sin(direction);
        }
        epoch.position = Geodesy::Offset(position, north, east);
        epoch.position.heightM = position.heightM + up;
    } else {
        const double t = utcSeconds / kWanderPeriodS;
        // The cap keeps poor geometry from throwing the position far off: an HDOP of 1.2 gives a
        // factor of 1.8 m, and 5 or more gives 7.5 m.
        const double spread = kWanderHorizontalM * std::min(epoch.dop.hdop, 5.0);
        epoch.position =
            Geodesy::Offset(position, spread * m_noise.Smooth(SeededNoise::PositionNorth, 0, t),
                            spread * m_noise.Smooth(SeededNoise::PositionEast, 0, t));
        epoch.position.heightM =
            position.heightM + kWanderVerticalM * std::min(epoch.dop.vdop, 5.0) *
                                   m_noise.Smooth(SeededNoise::PositionUp, 0, t);
    }
    epoch.speedKnots = m_setup.speedKnots;
    epoch.courseDeg = m_setup.courseDeg;
    return epoch;
}

// The restart model draws each satellite's moments from its number, and numbers repeat
// from one system to the next: it is shown each satellite's key instead, so that GPS 5
// and Galileo 5 are found apart. (A GPS satellite's key is its number.)
void ReceiverSimulation::ApplyAcquisition(std::vector<Satellite>& satellites,
                                          std::int64_t simMs) const {
    for (Satellite& sat : satellites) {
        sat.prn = static_cast<int>(sat.Key());
    }
    m_restart.ApplyAcquisition(satellites, simMs);
    // Undoes the loop above, which holds only while Key() is the number plus kKeysPerSystem times
    // the system's index. Between the two loops prn is a key, so nothing that expects a satellite
    // number may read it.
    for (Satellite& sat : satellites) {
        sat.prn -= static_cast<int>(Satellite::kKeysPerSystem * Constellations::Index(sat.system));
    }
}

std::vector<std::string> ReceiverSimulation::Sentences(const EpochReport& report) const {
    std::vector<std::string> lines;
    auto add = [&lines](std::vector<std::string> more) {
        lines.insert(lines.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    };
    if (m_setup.talkers == Talkers::Gp) {
        lines.push_back(NmeaWriter::Gga(report));
        lines.push_back(NmeaWriter::Rmc(report));
        lines.push_back(NmeaWriter::Gsa(report));
        add(NmeaWriter::Gsv(report));
        return lines;
    }
    lines.push_back(NmeaWriter::GnGga(report));
    lines.push_back(NmeaWriter::GnRmc(report));
    // Each system gets its GSA, whether or not it has satellites in this epoch.
    for (const Constellation system : SatelliteOrbits::kSystems) {
        lines.push_back(NmeaWriter::GnGsa(report, system));
    }
    for (const Constellation system : SatelliteOrbits::kSystems) {
        add(NmeaWriter::GnGsv(report, system));
    }
    return lines;
}

std::vector<std::string> ReceiverSimulation::Epoch(std::int64_t index) {
    const std::int64_t simMs = EpochSimMs(index);
    // The same report serves the sentences and the debug lines, so they agree and Report's side
    // effects happen once.
    const EpochReport report = this->Report(simMs);
    std::vector<std::string> lines = Sentences(report);
    if (m_developmentData) {
        for (std::string& line : DebugLines(report, simMs)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// Two lines per epoch that the tool shows and logs but does not decode: a proprietary
// sentence that is none of the decoded ones, and plain text with no "$" at all.
//   $PSRFDBG,NAV,12000,ACQ,0,7*hh
//   TRK 03:41 07:-- 11:37 ... | cold start 12.0/40.3 s
std::vector<std::string> ReceiverSimulation::DebugLines(const EpochReport& epoch,
                                                        std::int64_t simMs) const {
    const char* state = epoch.fixMode == EpochReport::kFix3D   ? "FIX3D"
                        : epoch.fixMode == EpochReport::kFix2D ? "FIX2D"
                                                               : "ACQ";
    char buffer[96];
    // The longest possible text is about 71 characters, so it fits the buffer uncut.
    std::snprintf(buffer, sizeof buffer, "PSRFDBG,NAV,%lld,%s,%d,%zu",
                  static_cast<long long>(simMs), state, epoch.UsedCount(), epoch.satellites.size());
    std::vector<std::string> lines{NmeaWriter::Sentence(buffer)};

    std::string text = "TRK";
    for (const Satellite& sat : epoch.satellites) {
        text += " ";
        if (m_setup.talkers == Talkers::Gn) {
            text += static_cast<char>(Constellations::Letter(sat.system));
        }
        text += NmeaWriter::Prn(sat.prn) + ":" +
                (sat.Tracked() ? NmeaWriter::Prn(sat.snr) : std::string("--"));
    }
    if (m_restart.Acquiring()) {
        std::snprintf(buffer, sizeof buffer, " | %s start %.1f/%.1f s",
                      std::string(ReceiverFamily::RestartModeName(m_restart.Mode())).c_str(),
                      static_cast<double>(simMs - m_restart.RestartMs()) / 1000.0,
                      static_cast<double>(m_restart.PlannedTtffMs()) / 1000.0);
        text += buffer;
    }
    // This line does not go through NmeaWriter::Sentence, so it needs its line ending added by
    // hand.
    lines.push_back(text + "\r\n");
    return lines;
}

std::vector<std::string> ReceiverSimulation::Greeting() const {
    return FamilyGreeting::Lines(m_setup.protocol);
}

// Switching development data sends no reply and shows from the next Epoch call on.
std::vector<std::string> ReceiverSimulation::Handle(const ReceiverCommand& command,
                                                    std::int64_t simMs) {
    switch (command.kind) {
    case ReceiverCommand::Kind::DevelopmentData:
        m_developmentData = command.developmentDataOn;
        return {};
    case ReceiverCommand::Kind::NavigationInit:
        Restart(command.restartMode, simMs);
        return FamilyGreeting::AfterRestart(m_setup.protocol, command.restartMode);
    }
    return {};
}

// Forgets a first fix not yet taken, so what TakeFirstFix returns belongs to the latest restart.
// Called directly, it gives no acknowledgement; that is added by Handle.
void ReceiverSimulation::Restart(RestartMode mode, std::int64_t simMs) {
    m_restart.Restart(mode, simMs);
    m_restarted = true;
    m_firstFix.reset();
}

// Hands the value over once: a second call returns empty until another restart has led to a fix.
std::optional<RestartModel::FirstFix> ReceiverSimulation::TakeFirstFix() {
    auto first = m_firstFix;
    m_firstFix.reset();
    return first;
}
