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
    Read(ReceiverProcess& receiver, ReceiverProcess::Ms wait = ReceiverProcess::kDefaultWait);

    bool HasFix() const { return gga && gga->Field(6) == "1"; }
    std::string Time() const { return gga ? gga->Field(1) : std::string(); }
    // Seconds of the day from the GGA time.
    double SecondsOfDay() const;
    std::vector<std::string> UsedPrns() const;
    const InView* Find(const std::string& prn) const;
    bool HasBefore(const std::string& prefix) const;
};
