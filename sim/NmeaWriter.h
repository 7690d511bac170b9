#pragma once

#include "EpochReport.h"

#include "gps/SentenceId.h"
#include "nmea/Constellations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes the receiver's output sentences. Each comes back complete: "$", body, "*",
// two upper-case hexadecimal digits of checksum, "\r\n".
class NmeaWriter {
public:
    // The version text shown by the tool from the token's fifth character on.
    static inline const std::string kVersionBody =
        "P" + std::string(SentenceId::kVersionToken) + "-FIX-SIM-1.0";

    // Exclusive-or of every byte of body (the text between "$" and "*").
    static std::uint8_t Checksum(std::string_view body);
    static std::string Sentence(std::string_view body);

    // The handset's GPS-only sentences.
    static std::string Gga(const EpochReport& epoch);
    static std::string Rmc(const EpochReport& epoch);
    static std::string Gsa(const EpochReport& epoch);
    // The whole GSV group: one message per four satellites, at least one message.
    static std::vector<std::string> Gsv(const EpochReport& epoch);
    static std::string Version();

    // NMEA 4.10 output of a multi-system receiver. GGA and RMC of the combined solution
    // under the GN talker (RMC with the navigational status field, V: not given).
    static std::string GnGga(const EpochReport& epoch);
    static std::string GnRmc(const EpochReport& epoch);
    // A GNGSA for one system: its used satellites, the solution's mode and DOPs, and
    // the system ID in field 18 (1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou).
    static std::string GnGsa(const EpochReport& epoch, Constellation system);
    // The system's GSV group under its own talker (GP, GL, GA, GB), every satellite of
    // it in view, with the signal ID after the satellites.
    static std::vector<std::string> GnGsv(const EpochReport& epoch, Constellation system);

    // The talker of a system's GSV group.
    static std::string_view Talker(Constellation system);

    // Field texts, exposed for the debug lines.
    static std::string Latitude(double degrees);  // ddmm.mmmm,H
    static std::string Longitude(double degrees); // dddmm.mmmm,H
    static std::string Time(std::int64_t utcMs);  // hhmmss.sss
    static std::string Date(std::int64_t utcMs);  // ddmmyy
    static std::string Prn(int prn);              // two digits, as GSA and GSV must agree
};
