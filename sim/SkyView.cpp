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

SkyView::SkyView(const Constellation& constellation, const SeededNoise& noise)
    : m_constellation(constellation), m_noise(noise),
      m_obstructionAzimuthDeg(360.0 * noise.unit(SeededNoise::Obstruction, 0)) {}

std::vector<Satellite> SkyView::visible(const GeodeticPosition& receiver, double utcSeconds) const {
    const Vec3 receiverEcef = Geodesy::toEcef(receiver);
    std::vector<Satellite> result;
    for (int i = 0; i < m_constellation.size(); ++i) {
        const LookAngles look = Geodesy::lookAngles(receiver, receiverEcef,
                                                    m_constellation.positionEcef(i, utcSeconds));
        if (look.elevationDeg <= 0.0) {
            continue;
        }
        Satellite sat;
        sat.prn = m_constellation.prn(i);
        sat.elevationDeg = look.elevationDeg;
        sat.azimuthDeg = look.azimuthDeg;
        sat.snr = signalLevel(sat.prn, look.elevationDeg, look.azimuthDeg, utcSeconds);
        result.push_back(sat);
    }
    return result;
}

void SkyView::keepHighest(std::vector<Satellite>& satellites, std::size_t max) {
    if (satellites.size() > max) {
        std::sort(satellites.begin(), satellites.end(), [](const Satellite& a, const Satellite& b) {
            return a.elevationDeg > b.elevationDeg;
        });
        satellites.resize(max);
    }
    std::sort(satellites.begin(), satellites.end(),
              [](const Satellite& a, const Satellite& b) { return a.prn < b.prn; });
}

int SkyView::signalLevel(int prn, double elevationDeg, double azimuthDeg, double utcSeconds) const {
    if (elevationDeg < kTrackingMaskDeg || obstructed(elevationDeg, azimuthDeg)) {
        return Satellite::kNoSignal;
    }
    const auto key = static_cast<std::uint64_t>(prn);
    const double level =
        kSignalFloorDb + kSignalRangeDb * std::sin(Geodesy::toRadians(elevationDeg)) +
        kSignalOffsetDb * m_noise.symmetric(SeededNoise::SignalOffset, key) +
        kSignalDriftDb *
            m_noise.smooth(SeededNoise::SignalJitter, key, utcSeconds / kSignalDriftPeriodS);
    return std::clamp(static_cast<int>(std::lround(level)), 0, 99);
}

bool SkyView::obstructed(double elevationDeg, double azimuthDeg) const {
    double off = std::fabs(azimuthDeg - m_obstructionAzimuthDeg);
    off = std::min(off, 360.0 - off);
    return off < kObstructionWidthDeg / 2.0 && elevationDeg < kObstructionHeightDeg;
}
