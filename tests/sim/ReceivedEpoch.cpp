#include "ReceivedEpoch.h"

#include <chrono>
#include <cstdlib>

std::optional<ReceivedEpoch> ReceivedEpoch::read(ReceiverProcess& receiver,
                                                 ReceiverProcess::Ms wait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    ReceivedEpoch epoch;
    for (;;) {
        const auto left = std::chrono::duration_cast<ReceiverProcess::Ms>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        const std::optional<std::string> raw = receiver.readLine(left);
        if (!raw) {
            return std::nullopt;
        }
        NmeaLine line = NmeaLine::parse(*raw);
        if (line.is("GPGGA")) {
            epoch.gga = std::move(line);
            epoch.rmc.reset();
            epoch.gsa.reset();
            epoch.gsv.clear();
        } else if (!epoch.gga) {
            epoch.before.push_back(std::move(line));
        } else if (line.is("GPRMC")) {
            epoch.rmc = std::move(line);
        } else if (line.is("GPGSA")) {
            epoch.gsa = std::move(line);
        } else if (line.is("GPGSV")) {
            epoch.gsv.push_back(std::move(line));
            const NmeaLine& last = epoch.gsv.back();
            if (last.intField(2) == last.intField(1)) {
                break;
            }
        } else {
            return std::nullopt; // something else inside an epoch
        }
    }
    for (const NmeaLine& message : epoch.gsv) {
        for (std::size_t f = 4; f + 2 < message.fields.size(); f += 4) {
            InView sat;
            sat.prn = message.field(f);
            sat.elevation = message.intField(f + 1);
            sat.azimuth = message.intField(f + 2);
            sat.snr = message.field(f + 3);
            epoch.satellites.push_back(sat);
        }
    }
    return epoch;
}

double ReceivedEpoch::secondsOfDay() const {
    const std::string t = time();
    if (t.size() < 6) {
        return -1.0;
    }
    return std::atoi(t.substr(0, 2).c_str()) * 3600.0 + std::atoi(t.substr(2, 2).c_str()) * 60.0 +
           std::atof(t.substr(4).c_str());
}

std::vector<std::string> ReceivedEpoch::usedPrns() const {
    std::vector<std::string> prns;
    if (gsa) {
        for (std::size_t f = 3; f <= 14; ++f) {
            if (!gsa->field(f).empty()) {
                prns.push_back(gsa->field(f));
            }
        }
    }
    return prns;
}

const ReceivedEpoch::InView* ReceivedEpoch::find(const std::string& prn) const {
    for (const InView& sat : satellites) {
        if (sat.prn == prn) {
            return &sat;
        }
    }
    return nullptr;
}

bool ReceivedEpoch::hasBefore(const std::string& prefix) const {
    for (const NmeaLine& line : before) {
        if (line.raw.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}
