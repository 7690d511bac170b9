/*
 * Gathers one epoch of multi-system output from a ReceiverProcess and looks up satellites in it.
 * Read sorts lines under one shared deadline, keeps GSV messages grouped by talker, and stops at
 * the last GB message. It then flattens the groups into satellites, the list behind Find and
 * InViewCount, while Used reads the GSA sentences directly.
 */
#include "ReceivedGnssEpoch.h"

#include <chrono>
#include <cstdlib>

namespace {

// Accepts any two-letter talker. The size test comes before substr(2), which would throw on an ID
// shorter than two characters.
bool IsGsv(const NmeaLine& line) {
    return line.isSentence && line.Id().size() == 5 && line.Id().substr(2) == "GSV";
}

} // namespace

std::optional<ReceivedGnssEpoch> ReceivedGnssEpoch::Read(ReceiverProcess& receiver,
                                                         ReceiverProcess::Ms wait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    ReceivedGnssEpoch epoch;
    for (;;) {
        const auto left = std::chrono::duration_cast<ReceiverProcess::Ms>(deadline - Clock::now());
        const std::optional<std::string> raw =
            left.count() > 0 ? receiver.ReadLine(left) : std::nullopt;
        if (!raw) {
            return std::nullopt;
        }
        NmeaLine line = NmeaLine::Parse(*raw);
        if (line.Is("GNGGA")) {
            epoch.gga = std::move(line);
        } else if (!epoch.gga) {
            epoch.before.push_back(std::move(line));
        } else if (line.Is("GNRMC")) {
            epoch.rmc = std::move(line);
        } else if (line.Is("GNGSA")) {
            epoch.gsa.push_back(std::move(line));
        } else if (IsGsv(line)) {
            const std::string talker = line.Id().substr(0, 2);
            // Only the latest group is compared, so a talker that returns after another one opens
            // a second group.
            if (epoch.groups.empty() || epoch.groups.back().talker != talker) {
                epoch.groups.push_back({talker, {}});
            }
            epoch.groups.back().messages.push_back(std::move(line));
            const NmeaLine& last = epoch.groups.back().messages.back();
            // Other talkers' groups also end with equal fields, such as 3,3, but more groups may
            // follow; only GB closes the epoch.
            if (talker == "GB" && last.IntField(2) == last.IntField(1)) {
                break;
            }
        } else {
            return std::nullopt; // something else inside an epoch
        }
    }
    for (const Group& group : epoch.groups) {
        for (const NmeaLine& message : group.messages) {
            // Four fields a satellite from field 4 on; the signal ID stands alone last.
            for (std::size_t f = 4; f + 3 < message.fields.size(); f += 4) {
                // With one satellite the fields run from 0 to 8: f = 4 passes as 7 < 9, f = 8
                // stops as 11 < 9, so the signal ID in field 8 is not taken for a satellite.
                InView sat;
                sat.talker = group.talker;
                sat.number = message.IntField(f);
                sat.elevation = message.IntField(f + 1);
                sat.azimuth = message.IntField(f + 2);
                sat.snr = message.Field(f + 3);
                epoch.satellites.push_back(sat);
            }
        }
    }
    return epoch;
}

std::vector<std::string> ReceivedGnssEpoch::Used(int systemId) const {
    std::vector<std::string> numbers;
    for (const NmeaLine& line : gsa) {
        // One system may send several GSA sentences; the filled slots of all that match are joined
        // in order.
        if (line.IntField(18) != systemId) {
            continue;
        }
        for (std::size_t f = 3; f <= 14; ++f) {
            if (!line.Field(f).empty()) {
                numbers.push_back(line.Field(f));
            }
        }
    }
    return numbers;
}

const ReceivedGnssEpoch::InView* ReceivedGnssEpoch::Find(const std::string& talker,
                                                         int number) const {
    for (const InView& sat : satellites) {
        if (sat.talker == talker && sat.number == number) {
            return &sat;
        }
    }
    return nullptr;
}

// Counts entries, not distinct satellites: one listed in two messages of the talker counts twice.
int ReceivedGnssEpoch::InViewCount(const std::string& talker) const {
    int n = 0;
    for (const InView& sat : satellites) {
        n += sat.talker == talker ? 1 : 0;
    }
    return n;
}
