#include "ReceivedGnssEpoch.h"

#include <chrono>
#include <cstdlib>

namespace {

bool isGsv(const NmeaLine& line) {
    return line.isSentence && line.id().size() == 5 && line.id().substr(2) == "GSV";
}

} // namespace

std::optional<ReceivedGnssEpoch> ReceivedGnssEpoch::read(ReceiverProcess& receiver,
                                                         ReceiverProcess::Ms wait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    ReceivedGnssEpoch epoch;
    for (;;) {
        const auto left = std::chrono::duration_cast<ReceiverProcess::Ms>(deadline - Clock::now());
        const std::optional<std::string> raw =
            left.count() > 0 ? receiver.readLine(left) : std::nullopt;
        if (!raw) {
            return std::nullopt;
        }
        NmeaLine line = NmeaLine::parse(*raw);
        if (line.is("GNGGA")) {
            epoch.gga = std::move(line);
        } else if (!epoch.gga) {
            epoch.before.push_back(std::move(line));
        } else if (line.is("GNRMC")) {
            epoch.rmc = std::move(line);
        } else if (line.is("GNGSA")) {
            epoch.gsa.push_back(std::move(line));
        } else if (isGsv(line)) {
            const std::string talker = line.id().substr(0, 2);
            if (epoch.groups.empty() || epoch.groups.back().talker != talker) {
                epoch.groups.push_back({talker, {}});
            }
            epoch.groups.back().messages.push_back(std::move(line));
            const NmeaLine& last = epoch.groups.back().messages.back();
            if (talker == "GB" && last.intField(2) == last.intField(1)) {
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
                InView sat;
                sat.talker = group.talker;
                sat.number = message.intField(f);
                sat.elevation = message.intField(f + 1);
                sat.azimuth = message.intField(f + 2);
                sat.snr = message.field(f + 3);
                epoch.satellites.push_back(sat);
            }
        }
    }
    return epoch;
}

std::vector<std::string> ReceivedGnssEpoch::used(int systemId) const {
    std::vector<std::string> numbers;
    for (const NmeaLine& line : gsa) {
        if (line.intField(18) != systemId) {
            continue;
        }
        for (std::size_t f = 3; f <= 14; ++f) {
            if (!line.field(f).empty()) {
                numbers.push_back(line.field(f));
            }
        }
    }
    return numbers;
}

const ReceivedGnssEpoch::InView* ReceivedGnssEpoch::find(const std::string& talker,
                                                         int number) const {
    for (const InView& sat : satellites) {
        if (sat.talker == talker && sat.number == number) {
            return &sat;
        }
    }
    return nullptr;
}

int ReceivedGnssEpoch::inView(const std::string& talker) const {
    int n = 0;
    for (const InView& sat : satellites) {
        n += sat.talker == talker ? 1 : 0;
    }
    return n;
}
