/*
 * Collects one epoch of sentences from a ReceiverProcess and answers questions about it. Read
 * takes lines one at a time under a single deadline and sorts them into the epoch's members. Once
 * the GSV group is complete, it is split into satellites, which Find searches; the other queries
 * go back to the stored sentences.
 */
#include "ReceivedEpoch.h"

#include <chrono>
#include <cstdlib>

std::optional<ReceivedEpoch> ReceivedEpoch::Read(ReceiverProcess& receiver,
                                                 ReceiverProcess::Ms wait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    ReceivedEpoch epoch;
    for (;;) {
        const auto left = std::chrono::duration_cast<ReceiverProcess::Ms>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        const std::optional<std::string> raw = receiver.ReadLine(left);
        if (!raw) {
            return std::nullopt;
        }
        NmeaLine line = NmeaLine::Parse(*raw);
        // A further GGA before the GSV group is complete starts the epoch over, so two epochs are
        // not mixed; the lines in before are kept.
        if (line.Is("GPGGA")) {
            epoch.gga = std::move(line);
            epoch.rmc.reset();
            epoch.gsa.reset();
            epoch.gsv.clear();
        } else if (!epoch.gga) {
            epoch.before.push_back(std::move(line));
        } else if (line.Is("GPRMC")) {
            epoch.rmc = std::move(line);
        } else if (line.Is("GPGSA")) {
            epoch.gsa = std::move(line);
        } else if (line.Is("GPGSV")) {
            epoch.gsv.push_back(std::move(line));
            const NmeaLine& last = epoch.gsv.back();
            // Field 1 is the group's message count, field 2 this message's number: 3,1 and 3,2
            // read on, 3,3 ends the epoch. RMC or GSA may still be empty then.
            if (last.IntField(2) == last.IntField(1)) {
                break;
            }
        } else {
            return std::nullopt; // something else inside an epoch
        }
    }
    for (const NmeaLine& message : epoch.gsv) {
        for (std::size_t f = 4; f + 2 < message.fields.size(); f += 4) {
            InView sat;
            sat.prn = message.Field(f);
            sat.elevation = message.IntField(f + 1);
            sat.azimuth = message.IntField(f + 2);
            sat.snr = message.Field(f + 3);
            epoch.satellites.push_back(sat);
        }
    }
    return epoch;
}

// 092750.000 gives 9 * 3600 + 27 * 60 + 50 = 34070. A time under six characters, as without a GGA,
// gives -1.
double ReceivedEpoch::SecondsOfDay() const {
    const std::string t = Time();
    if (t.size() < 6) {
        return -1.0;
    }
    return std::atoi(t.substr(0, 2).c_str()) * 3600.0 + std::atoi(t.substr(2, 2).c_str()) * 60.0 +
           std::atof(t.substr(4).c_str());
}

std::vector<std::string> ReceivedEpoch::UsedPrns() const {
    std::vector<std::string> prns;
    if (gsa) {
        for (std::size_t f = 3; f <= 14; ++f) {
            if (!gsa->Field(f).empty()) {
                prns.push_back(gsa->Field(f));
            }
        }
    }
    return prns;
}

// The pointer refers into satellites, so it must not outlive this epoch.
const ReceivedEpoch::InView* ReceivedEpoch::Find(const std::string& prn) const {
    for (const InView& sat : satellites) {
        if (sat.prn == prn) {
            return &sat;
        }
    }
    return nullptr;
}

bool ReceivedEpoch::HasBefore(const std::string& prefix) const {
    for (const NmeaLine& line : before) {
        if (line.raw.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}
