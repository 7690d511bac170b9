#pragma once
// Which constellation a satellite number belongs to, and the number it has there. A satellite
// is (constellation, number); the talker of its sentence, or a GSA's system ID, says how its
// NMEA number is to be read:
// - GP and GN (and GSA system ID 1) use the NMEA ranges: 1-32 GPS, 33-64 SBAS (kept as
//   33-64, so labelled S33), 65-96 GLONASS (slots 1-32); 193-202 is QZSS 1-10, as receivers
//   that report QZSS among GPS satellites number it;
// - GL (system ID 2) is GLONASS, numbered 65-96 as above or from 1;
// - GA, GB/BD, GQ and GI (system IDs 3 to 6) number from 1 within Galileo, BeiDou, QZSS and
//   NavIC, so Galileo 11 and GPS 11 are two satellites.
// A number outside these, or a talker that names no constellation, identifies no satellite.
#include <cstdint>
#include <string_view>

enum class Constellation : std::uint8_t { GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC, SBAS };

struct SatelliteKey {
    Constellation constellation;
    std::uint8_t number; // 1 to kMaxNumber
};

class Constellations {
public:
    // In the order ties are broken in: GPS, GLONASS, Galileo, BeiDou, QZSS, NavIC, SBAS.
    static constexpr int kCount = 7;
    // Numbers within a constellation run from 1 to this; so at most this many satellites of
    // one constellation are ever kept.
    static constexpr int kMaxNumber = 64;

    // How a sentence's satellite numbers are read.
    enum class Numbering : std::uint8_t { None, Ranges, Glonass, Galileo, BeiDou, Qzss, NavIC };

    // From the two talker letters of an identifier ("GP" in "$GPGSV").
    static Numbering OfTalker(char first, char second);
    // From a GSA's NMEA 4.10 system ID field; None when the field holds no known ID.
    static Numbering OfSystemId(std::string_view field);
    // The satellite that NMEA number n names under a numbering; false when it names none.
    // GPS under GP and GN, the most common case by far, is answered here.
    static bool Key(Numbering numbering, long long n, SatelliteKey& key) {
        if (numbering == Numbering::Ranges && n >= 1 && n <= kGpsLast) {
            key = SatelliteKey{Constellation::GPS, static_cast<std::uint8_t>(n)};
            return true;
        }
        return OtherKey(numbering, n, key);
    }

    // "GPS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC", "SBAS".
    static const char* Name(Constellation c);
    // G, R, E, C, J, I, S: the first character of a satellite's label, as in G05 or R12.
    static wchar_t Letter(Constellation c);
    static int Index(Constellation c) { return static_cast<int>(c); }

private:
    static constexpr long long kGpsLast = 32;
    static bool OtherKey(Numbering numbering, long long n, SatelliteKey& key);
};
