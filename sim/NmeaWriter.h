#pragma once

#include "EpochReport.h"
#include "GnssSystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes the receiver's output sentences. Each comes back complete: "$", body, "*",
// two upper-case hexadecimal digits of checksum, "\r\n".
class NmeaWriter {
public:
    // The version text shown by the tool from the token's fifth character on.
    static constexpr std::string_view kVersionBody = "PFTXTQYM-FIX-SIM-1.0";

    // Exclusive-or of every byte of body (the text between "$" and "*").
    static std::uint8_t checksum(std::string_view body);
    static std::string sentence(std::string_view body);

    // The handset's GPS-only sentences.
    static std::string gga(const EpochReport& epoch);
    static std::string rmc(const EpochReport& epoch);
    static std::string gsa(const EpochReport& epoch);
    // The whole GSV group: one message per four satellites, at least one message.
    static std::vector<std::string> gsv(const EpochReport& epoch);
    static std::string version();

    // NMEA 4.10 output of a multi-system receiver. GGA and RMC of the combined solution
    // under the GN talker (RMC with the navigational status field, V: not given).
    static std::string gnGga(const EpochReport& epoch);
    static std::string gnRmc(const EpochReport& epoch);
    // A GNGSA for one system: its used satellites, the solution's mode and DOPs, and
    // the system ID in field 18 (1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou).
    static std::string gnGsa(const EpochReport& epoch, GnssSystem system);
    // The system's GSV group under its own talker (GP, GL, GA, GB), every satellite of
    // it in view, with the signal ID after the satellites.
    static std::vector<std::string> gnGsv(const EpochReport& epoch, GnssSystem system);

    // The talker of a system's GSV group, and the letter that marks its satellites in
    // text (G, R, E, C).
    static std::string_view talker(GnssSystem system);
    static char letter(GnssSystem system);

    // Field texts, exposed for the debug lines.
    static std::string latitude(double degrees);  // ddmm.mmmm,H
    static std::string longitude(double degrees); // dddmm.mmmm,H
    static std::string time(std::int64_t utcMs);  // hhmmss.sss
    static std::string date(std::int64_t utcMs);  // ddmmyy
    static std::string prn(int prn);              // two digits, as GSA and GSV must agree
};
