#pragma once

#include "EpochReport.h"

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

    static std::string gga(const EpochReport& epoch);
    static std::string rmc(const EpochReport& epoch);
    static std::string gsa(const EpochReport& epoch);
    // The whole GSV group: one message per four satellites, at least one message.
    static std::vector<std::string> gsv(const EpochReport& epoch);
    static std::string version();

    // Field texts, exposed for the debug lines.
    static std::string latitude(double degrees);  // ddmm.mmmm,H
    static std::string longitude(double degrees); // dddmm.mmmm,H
    static std::string time(std::int64_t utcMs);  // hhmmss.sss
    static std::string date(std::int64_t utcMs);  // ddmmyy
    static std::string prn(int prn);              // two digits, as GSA and GSV must agree
};
