/*
 * Turns orbit positions into the list of satellites a receiver at a given place would report.
 * AddVisible computes look angles, drops what is at or below the horizon and gives the rest a
 * signal level. Calls for several constellations can append to one list, which KeepHighest then
 * trims and orders. The obstruction's azimuth is drawn once from the seed, so it stays put for the
 * object's life.
 */
#include "SkyView.h"

#include "Geodesy.h"

#include <algorithm>
#include <cmath>

namespace {

// Signal model: about 28 dB-Hz at the tracking mask rising to 48 at the zenith, a
// fixed offset per satellite (antenna pattern, transmitter power) and a slow drift.
constexpr double kSignalFloorDb = 26.0;
constexpr double kSignalRangeDb = 22.0;
constexpr double kSignalOffsetDb = 3.0;
constexpr double kSignalDriftDb = 2.0;
constexpr double kSignalDriftPeriodS = 6.0;

} // namespace

SkyView::SkyView(const SeededNoise& noise)
    : m_noise(noise), m_obstructionAzimuthDeg(360.0 * noise.Unit(SeededNoise::Obstruction, 0)) {}

void SkyView::AddVisible(const SatelliteOrbits& constellation, const GeodeticPosition& receiver,
                         double utcSeconds, std::vector<Satellite>& into) const {
    const Vec3 receiverEcef = Geodesy::ToEcef(receiver);
    for (int i = 0; i < constellation.Size(); ++i) {
        const LookAngles look = Geodesy::LookAnglesTo(receiver, receiverEcef,
                                                      constellation.PositionEcef(i, utcSeconds));
        if (look.elevationDeg <= 0.0) {
            continue;
        }
        Satellite sat;
        sat.system = constellation.System();
        sat.prn = constellation.Prn(i);
        sat.elevationDeg = look.elevationDeg;
        sat.azimuthDeg = look.azimuthDeg;
        // Must come after the other fields: the level is worked out from the system, number and
        // angles set above.
        sat.snr = SignalLevel(sat, utcSeconds);
        into.push_back(sat);
    }
}

void SkyView::KeepHighest(std::vector<Satellite>& satellites, std::size_t max) {
    if (satellites.size() > max) {
        std::sort(satellites.begin(), satellites.end(), [](const Satellite& a, const Satellite& b) {
            return a.elevationDeg > b.elevationDeg;
        });
        satellites.resize(max);
    }
    // Runs even when nothing was dropped, and undoes the elevation order when something was.
    std::sort(satellites.begin(), satellites.end(),
              [](const Satellite& a, const Satellite& b) { return a.Key() < b.Key(); });
}

int SkyView::SignalLevel(const Satellite& sat, double utcSeconds) const {
    if (sat.elevationDeg < kTrackingMaskDeg || Obstructed(sat.elevationDeg, sat.azimuthDeg)) {
        return Satellite::kNoSignal;
    }
    // At 30 degrees the base is 26 + 22 * 0.5 = 37; offset and drift then move it between 32 and
    // 42.
    const std::uint64_t key = sat.Key();
    const double level =
        kSignalFloorDb + kSignalRangeDb * std::sin(Geodesy::ToRadians(sat.elevationDeg)) +
        kSignalOffsetDb * m_noise.Symmetric(SeededNoise::SignalOffset, key) +
        kSignalDriftDb *
            m_noise.Smooth(SeededNoise::SignalJitter, key, utcSeconds / kSignalDriftPeriodS);
    return std::clamp(static_cast<int>(std::lround(level)), 0, 99);
}

bool SkyView::Obstructed(double elevationDeg, double azimuthDeg) const {
    double off = std::fabs(azimuthDeg - m_obstructionAzimuthDeg);
    // Takes the shorter way round the circle: 355 against 10 differs by 345, so 15, which is
    // inside the 20 degree half-width.
    off = std::min(off, 360.0 - off);
    return off < kObstructionWidthDeg / 2.0 && elevationDeg < kObstructionHeightDeg;
}
