#pragma once

#include "NmeaLine.h"
#include "ReceiverProcess.h"

#include <optional>
#include <string>
#include <vector>

// One epoch of multi-system output as a reader gets it: GNGGA, GNRMC, the GNGSAs and
// the GSV groups of every talker, in the order received, with the lines before the
// GGA (the version sentence) kept apart.
struct ReceivedGnssEpoch {
    struct InView {
        std::string talker; // of the GSV group: GP, GL, GA, GB
        int number = 0;
        int elevation = 0;
        int azimuth = 0;
        std::string snr;
    };
    // The GSV messages of one talker, in the order received.
    struct Group {
        std::string talker;
        std::vector<NmeaLine> messages;
    };

    std::vector<NmeaLine> before;
    std::optional<NmeaLine> gga;
    std::optional<NmeaLine> rmc;
    std::vector<NmeaLine> gsa;
    std::vector<Group> groups;
    std::vector<InView> satellites;

    // Reads lines up to the last message of the BeiDou group (the last of an epoch) after
    // a GNGGA. Empty at the deadline or when the stream does not have that shape.
    static std::optional<ReceivedGnssEpoch>
    Read(ReceiverProcess& receiver, ReceiverProcess::Ms wait = ReceiverProcess::kDefaultWait);

    bool HasFix() const { return gga && gga->Field(6) == "1"; }
    // The numbers in the GSA with system ID systemId, as sent.
    std::vector<std::string> Used(int systemId) const;
    const InView* Find(const std::string& talker, int number) const;
    int InViewCount(const std::string& talker) const;
};
