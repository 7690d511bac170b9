#pragma once

#include "EpochReport.h"
#include "ReceiverCommand.h"
#include "RestartModel.h"
#include "SatelliteOrbits.h"
#include "SeededNoise.h"
#include "SkyView.h"
#include "Talkers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The receiver itself, free of any clock or terminal: given an epoch number it says
// what the receiver sends, and it takes commands stamped with the simulated time at
// which they arrived. All times are simulated milliseconds from the start.
class ReceiverSimulation {
public:
    struct Setup {
        std::uint64_t seed = 0;
        std::int64_t utcStartMs = 0;
        GeodeticPosition position;
        double speedKnots = 0.0;
        double courseDeg = 0.0;
        // The error of the reported position. Both 0: it wanders slowly round the true one by
        // a few metres times the HDOP. Otherwise, in place of the wander: each epoch an error
        // drawn afresh from a normal distribution of deviation noiseM on the east and on the
        // north axis (1.5 noiseM up), plus, after each restart, restartBiasM metres in a
        // direction seeded per restart, falling as exp(-t / 10 s) from the restart.
        double noiseM = 0.0;
        double restartBiasM = 0.0;
        int satellites = SatelliteOrbits::kDefaultSatellites; // of GPS
        double rateHz = 1.0;
        ReceiverProtocol protocol = ReceiverProtocol::Psrf; // how it greets
        Talkers talkers = Talkers::Gp; // Gn: GLONASS, Galileo and BeiDou fly too
    };

    explicit ReceiverSimulation(const Setup& setup);

    std::int64_t EpochSimMs(std::int64_t index) const;

    // What the receiver knows at simMs.
    EpochReport Report(std::int64_t simMs);

    // The lines of epoch index: GGA, RMC, GSA, the GSV group (with GN talkers a GSA
    // and a GSV group per system), and the debug lines while development data is on.
    std::vector<std::string> Epoch(std::int64_t index);

    // What the receiver's family says when it starts: the version sentence for psrf
    // (FamilyGreeting).
    std::vector<std::string> Greeting() const;

    // Acts on a command received at simMs; returns what is sent at once in reply (after a
    // restart, the family's acknowledgement of it).
    std::vector<std::string> Handle(const ReceiverCommand& command, std::int64_t simMs);

    void Restart(RestartMode mode, std::int64_t simMs);

    // The first fix after a restart, once, from the epoch that reported it.
    std::optional<RestartModel::FirstFix> TakeFirstFix();

    bool DevelopmentData() const { return m_developmentData; }

private:
    GeodeticPosition TruePosition(std::int64_t simMs) const;
    void ApplyAcquisition(std::vector<Satellite>& satellites, std::int64_t simMs) const;
    std::vector<std::string> Sentences(const EpochReport& epoch) const;
    std::vector<std::string> DebugLines(const EpochReport& epoch, std::int64_t simMs) const;

    Setup m_setup;
    SeededNoise m_noise;
    std::vector<SatelliteOrbits> m_orbits;
    SkyView m_skyView;
    RestartModel m_restart;
    bool m_developmentData = false;
    bool m_restarted = false; // since the start: the restart bias applies
    std::optional<RestartModel::FirstFix> m_firstFix;
};
