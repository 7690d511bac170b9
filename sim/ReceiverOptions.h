#pragma once

#include "GeodeticPosition.h"
#include "SatelliteOrbits.h"
#include "Talkers.h"

#include "gps/ReceiverFamily.h"

#include <cstdint>
#include <optional>
#include <string>

// The command line of fixora-receiver.
struct ReceiverOptions {
    // Where the start sentences' seed (ECEF -2686700, -4304200, 3851624) lies. The seed's
    // own height is a rough -90 m, so the default height is a plausible valley floor.
    static constexpr double kDefaultLatitudeDeg = 37.387815;
    static constexpr double kDefaultLongitudeDeg = -121.972586;
    static constexpr double kDefaultHeightM = 25.0;
    // The simulated start time of a seeded run without --utc, so that a seed alone fixes
    // the whole stream: 2024-06-01 12:00:00 UTC.
    static constexpr std::int64_t kSeededStartUtcMs = 1'717'243'200'000;

    std::string linkPath;
    std::optional<double> durationS;
    double rateHz = 1.0;
    double timeScale = 1.0;
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> utcStartMs; // empty: now, or kSeededStartUtcMs when seeded
    GeodeticPosition position{kDefaultLatitudeDeg, kDefaultLongitudeDeg, kDefaultHeightM};
    double speedKnots = 0.0;
    double courseDeg = 0.0;
    // The error model of the reported position (ReceiverSimulation::Setup); both 0: the wander.
    double noiseM = 0.0;
    double restartBiasM = 0.0;
    int satellites = SatelliteOrbits::kDefaultSatellites;
    std::optional<RestartMode> bootMode;
    // The family whose restart commands it obeys and whose greeting it sends.
    ReceiverProtocol protocol = ReceiverProtocol::Psrf;
    Talkers talkers = Talkers::Gp;

    std::string replayPath;
    bool replayRaw = false;
    bool loop = false;
    long baud = 57'600;

    long floodBaud = 0; // 0: no flood
    std::optional<std::uint64_t> floodLines;

    std::string writeLogPath;
    std::string ttffLogPath;
    bool verbose = false;
    bool help = false;
    bool version = false;

    // Parses argv; on a bad command line returns false with a message in error.
    bool Parse(int argc, char** argv, std::string& error);

    bool Replaying() const { return !replayPath.empty(); }
    bool Flooding() const { return floodBaud > 0; }

    static std::string Usage();
};
