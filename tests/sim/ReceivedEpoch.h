#pragma once

#include "NmeaLine.h"
#include "ReceiverProcess.h"

#include <optional>
#include <string>
#include <vector>

// One epoch as the tool receives it: GGA, RMC, GSA and the GSV group, with the lines
// that came before it since the last epoch (version, debug lines) kept apart.
struct ReceivedEpoch {
    struct InView {
        std::string prn;
        int elevation = 0;
        int azimuth = 0;
        std::string snr;
    };

    std::vector<NmeaLine> before;
    std::optional<NmeaLine> gga;
    std::optional<NmeaLine> rmc;
    std::optional<NmeaLine> gsa;
    std::vector<NmeaLine> gsv;
    std::vector<InView> satellites;

    // Reads lines up to the last message of a GSV group that follows a GGA. Empty at
    // the deadline or when the stream does not have that shape.
    static std::optional<ReceivedEpoch>
    read(ReceiverProcess& receiver, ReceiverProcess::Ms wait = ReceiverProcess::kDefaultWait);

    bool hasFix() const { return gga && gga->field(6) == "1"; }
    std::string time() const { return gga ? gga->field(1) : std::string(); }
    // Seconds of the day from the GGA time.
    double secondsOfDay() const;
    std::vector<std::string> usedPrns() const;
    const InView* find(const std::string& prn) const;
    bool hasBefore(const std::string& prefix) const;
};
