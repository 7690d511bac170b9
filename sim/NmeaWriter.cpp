/*
 * Turns one epoch's report into finished NMEA sentences. The body builders in the unnamed
 * namespace lay out the fields for a given talker, and the public methods choose the talker and
 * the satellites, add the fields that the multi-system forms have at the end, and have Sentence()
 * frame the result. Without a fix the fields stay in place but empty, so a reader that counts
 * commas still finds the later ones. No state is kept between calls.
 */
#include "NmeaWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::size_t kSatellitesPerGsv = 4;
// GSA has a fixed number of satellite fields; unused ones are sent empty.
constexpr std::size_t kGsaPrnFields = 12;
// A GSV group counts its messages in one digit.
constexpr std::size_t kMaxGsvMessages = 9;

// What NMEA 4.10 calls each system: the GSV talker, the system ID of GSA field 18,
// and the signal ID of the signal tracked (L1 C/A, G1 C/A, E1 B/C, B1I).
struct SystemNames {
    std::string_view talker;
    int systemId;
    int signalId;
};
// Indexed by Constellations::Index(), so the rows must stay in that order.
constexpr std::array<SystemNames, 4> kSystemNames{{
    {"GP", 1, 1},
    {"GL", 2, 1},
    {"GA", 3, 7},
    {"GB", 4, 1},
}};

const SystemNames& Names(Constellation system) {
    return kSystemNames[static_cast<std::size_t>(Constellations::Index(system))];
}

std::string Format(const char* fmt, auto... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    return std::string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

// Degrees to "(d)ddmm.mmmm" with the minutes rounded to four decimals; rounding is done
// on the whole count of ten-thousandths so 59.99996' carries into the degrees.
std::string Angle(double degrees, int degreeDigits) {
    // Counts ten-thousandths of a minute, 600,000 to the degree: 47.5 gives 28,500,000, so whole
    // is 47, rest is 300,000 and the text is "4730.0000". The sign is dropped here; the callers
    // add the hemisphere letter.
    const long long units = std::llround(std::fabs(degrees) * 60.0 * 10'000.0);
    const long long whole = units / 600'000;
    const long long rest = units % 600'000;
    return Format("%0*lld%02lld.%04lld", degreeDigits, whole, rest / 10'000, rest % 10'000);
}

std::tm BrokenDown(std::int64_t utcMs) {
    // Rounds down before 1970 too: -1 ms belongs to second -1, where plain division would give 0.
    // Time() wraps its milliseconds to match, so -1 reads 23:59:59.999.
    const auto seconds = static_cast<std::time_t>(utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return tm;
}

std::string Dop(double value) {
    return Format("%.1f", value);
}

} // namespace

// The body must come without "$" and "*", which the checksum does not cover.
std::uint8_t NmeaWriter::Checksum(std::string_view body) {
    std::uint8_t sum = 0;
    for (const char c : body) {
        sum ^= static_cast<std::uint8_t>(c);
    }
    return sum;
}

std::string NmeaWriter::Sentence(std::string_view body) {
    std::string s;
    // Six more characters: "$", "*", two checksum digits, CR and LF.
    s.reserve(body.size() + 6);
    s += '$';
    s += body;
    s += Format("*%02X\r\n", static_cast<unsigned>(Checksum(body)));
    return s;
}

std::string NmeaWriter::Latitude(double degrees) {
    return Angle(degrees, 2) + (degrees < 0.0 ? ",S" : ",N");
}

std::string NmeaWriter::Longitude(double degrees) {
    return Angle(degrees, 3) + (degrees < 0.0 ? ",W" : ",E");
}

std::string NmeaWriter::Time(std::int64_t utcMs) {
    const std::tm tm = BrokenDown(utcMs);
    const auto ms = static_cast<int>(((utcMs % 1000) + 1000) % 1000);
    return Format("%02d%02d%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

std::string NmeaWriter::Date(std::int64_t utcMs) {
    const std::tm tm = BrokenDown(utcMs);
    // tm_year counts from 1900, so 2024 is 124 and is written as 24.
    return Format("%02d%02d%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
}

// Pads to two digits but does not cut: 5 becomes "05", 193 stays "193".
std::string NmeaWriter::Prn(int prn) {
    return Format("%02d", prn);
}

namespace {

// $--GGA,hhmmss.sss,ddmm.mmmm,N,dddmm.mmmm,W,q,nn,hdop,alt,M,sep,M,age,station
std::string GgaBody(const EpochReport& epoch, std::string_view talker) {
    std::string body = std::string(talker) + "GGA," + NmeaWriter::Time(epoch.utcMs) + ",";
    if (epoch.HasFix()) {
        body += NmeaWriter::Latitude(epoch.position.latitudeDeg) + "," +
                NmeaWriter::Longitude(epoch.position.longitudeDeg) + ",1," +
                Format("%02d", epoch.UsedCount()) + "," + Dop(epoch.dop.hdop) + "," +
                Format("%.1f", epoch.position.heightM) + ",M,0.0,M,,0000";
    } else {
        // Latitude, longitude and their letters are empty, then come quality 0 and no satellites
        // used; the units stay although altitude and separation are empty.
        body += ",,,,0,00,,,M,,M,,0000";
    }
    return body;
}

// $--RMC,hhmmss.sss,A,ddmm.mmmm,N,dddmm.mmmm,W,knots,course,ddmmyy,,,A
std::string RmcBody(const EpochReport& epoch, std::string_view talker) {
    std::string body = std::string(talker) + "RMC," + NmeaWriter::Time(epoch.utcMs) + ",";
    if (epoch.HasFix()) {
        body += "A," + NmeaWriter::Latitude(epoch.position.latitudeDeg) + "," +
                NmeaWriter::Longitude(epoch.position.longitudeDeg) + "," +
                Format("%.2f", epoch.speedKnots) + "," + Format("%.2f", epoch.courseDeg) + "," +
                NmeaWriter::Date(epoch.utcMs) + ",,,A";
    } else {
        // Status V and mode N mark the data as not valid, but time and date are still given.
        body += "V,,,,,,," + NmeaWriter::Date(epoch.utcMs) + ",,,N";
    }
    return body;
}

// $--GSA,A,mode,prn x 12,pdop,hdop,vdop: the used satellites of the systems for
// which include is true.
template <typename Include>
std::string GsaBody(const EpochReport& epoch, std::string_view talker, Include include) {
    std::string body = std::string(talker) + "GSA,A," + std::to_string(epoch.fixMode);
    std::size_t fields = 0;
    for (const Satellite& sat : epoch.satellites) {
        // Used satellites beyond the twelfth are left out here, though UsedCount() still counts
        // them for GGA.
        if (sat.used && include(sat) && fields < kGsaPrnFields) {
            body += "," + NmeaWriter::Prn(sat.prn);
            ++fields;
        }
    }
    // Five satellites are followed by seven empty fields, so the DOPs keep their place.
    for (; fields < kGsaPrnFields; ++fields) {
        body += ",";
    }
    if (epoch.HasFix()) {
        body += "," + Dop(epoch.dop.pdop) + "," + Dop(epoch.dop.hdop) + ",";
        // A 2D solution holds the height, so its vertical DOP is left empty.
        if (epoch.fixMode == EpochReport::kFix3D) {
            body += Dop(epoch.dop.vdop);
        }
    } else {
        body += ",,,";
    }
    return body;
}

// $--GSV,total,number,inview,(prn,elev,azim,snr) x up to 4[,signal]: one message per
// four of satellites, at least one.
std::vector<std::string> GsvGroup(const std::vector<const Satellite*>& satellites,
                                  std::string_view talker, std::string_view signal) {
    const std::size_t count = satellites.size();
    const std::size_t messages =
        count == 0 ? 1 : (count + kSatellitesPerGsv - 1) / kSatellitesPerGsv;
    std::vector<std::string> group;
    for (std::size_t m = 0; m < messages; ++m) {
        std::string body =
            std::string(talker) + Format("GSV,%zu,%zu,%02zu", messages, m + 1, count);
        for (std::size_t i = m * kSatellitesPerGsv; i < count && i < (m + 1) * kSatellitesPerGsv;
             ++i) {
            const Satellite& sat = *satellites[i];
            // Rounding can give 360, as for 359.6, which is written as 000.
            const auto az = static_cast<int>(std::lround(sat.azimuthDeg)) % 360;
            body += "," + NmeaWriter::Prn(sat.prn) +
                    Format(",%02ld,%03d,", std::lround(sat.elevationDeg), az);
            // A satellite in view but not tracked keeps its SNR field, empty.
            if (sat.Tracked()) {
                body += Format("%02d", sat.snr);
            }
        }
        body += signal;
        group.push_back(NmeaWriter::Sentence(body));
    }
    return group;
}

} // namespace

std::string NmeaWriter::Gga(const EpochReport& epoch) {
    return Sentence(GgaBody(epoch, "GP"));
}

std::string NmeaWriter::Rmc(const EpochReport& epoch) {
    return Sentence(RmcBody(epoch, "GP"));
}

std::string NmeaWriter::Gsa(const EpochReport& epoch) {
    return Sentence(GsaBody(epoch, "GP", [](const Satellite&) { return true; }));
}

// Sets no limit of its own: it relies on the report holding at most 12 satellites when only GPS is
// written, which makes three messages.
std::vector<std::string> NmeaWriter::Gsv(const EpochReport& epoch) {
    std::vector<const Satellite*> all;
    for (const Satellite& sat : epoch.satellites) {
        all.push_back(&sat);
    }
    return GsvGroup(all, "GP", "");
}

std::string NmeaWriter::GnGga(const EpochReport& epoch) {
    return Sentence(GgaBody(epoch, "GN"));
}

std::string NmeaWriter::GnRmc(const EpochReport& epoch) {
    // The navigational status follows the mode field, so it is added after the shared body.
    return Sentence(RmcBody(epoch, "GN") + ",V");
}

// Only the satellite list is narrowed to the system; mode and DOPs are those of the whole
// solution.
std::string NmeaWriter::GnGsa(const EpochReport& epoch, Constellation system) {
    return Sentence(
        GsaBody(epoch, "GN", [system](const Satellite& sat) { return sat.system == system; }) +
        Format(",%d", Names(system).systemId));
}

std::vector<std::string> NmeaWriter::GnGsv(const EpochReport& epoch, Constellation system) {
    std::vector<const Satellite*> own;
    for (const Satellite& sat : epoch.satellites) {
        // Nine messages of four hold 36 satellites; more would need a two-digit message count.
        if (sat.system == system && own.size() < kMaxGsvMessages * kSatellitesPerGsv) {
            own.push_back(&sat);
        }
    }
    // The signal ID is one hexadecimal digit.
    return GsvGroup(own, Names(system).talker, Format(",%X", Names(system).signalId));
}

std::string_view NmeaWriter::Talker(Constellation system) {
    return Names(system).talker;
}

std::string NmeaWriter::Version() {
    return Sentence(kVersionBody);
}
