/*
 * Turns a talker or system ID into a numbering, then a number under that numbering into a
 * constellation and a number within it, by constant tables and range checks. A caller gets the
 * numbering first, from OfSystemId or OfTalker, and passes it to Key, which answers GPS numbers
 * inline and hands the rest to OtherKey. The tables never change, so lookups share no state that
 * needs a lock.
 */
#include "nmea/Constellations.h"

#include "nmea/NmeaNumber.h"

namespace {

using Numbering = Constellations::Numbering;

struct TalkerRow {
    char first, second;
    Numbering numbering;
};

constexpr TalkerRow kTalkers[] = {
    {'G', 'P', Numbering::Ranges},  {'G', 'N', Numbering::Ranges}, {'G', 'L', Numbering::Glonass},
    {'G', 'A', Numbering::Galileo}, {'G', 'B', Numbering::BeiDou}, {'B', 'D', Numbering::BeiDou},
    {'G', 'Q', Numbering::Qzss},    {'G', 'I', Numbering::NavIC},
};

// System IDs 1 to 6, in order.
constexpr Numbering kSystemIds[] = {Numbering::Ranges, Numbering::Glonass, Numbering::Galileo,
                                    Numbering::BeiDou, Numbering::Qzss,    Numbering::NavIC};

struct ConstellationRow {
    const char* name;
    wchar_t letter;
};

// Indexed by the enum's value, so the rows must keep the order of Constellation; a row out of
// place would still compile and mislabel satellites.
constexpr ConstellationRow kConstellations[Constellations::kCount] = {
    {"GPS", L'G'},  {"GLONASS", L'R'}, {"Galileo", L'E'}, {"BeiDou", L'C'},
    {"QZSS", L'J'}, {"NavIC", L'I'},   {"SBAS", L'S'},
};

// The NMEA number ranges of the GP and GN talkers.
constexpr long long kSbasLast = 64, kGlonassFirst = 65, kGlonassLast = 96;
constexpr long long kQzssFirst = 193, kQzssLast = 202;

bool Make(Constellation c, long long number, SatelliteKey& key) {
    // Checked before the cast to a byte: 300 would otherwise wrap to 44 and pass for another
    // satellite. On failure key stays as it was.
    if (number < 1 || number > Constellations::kMaxNumber)
        return false;
    key = SatelliteKey{c, static_cast<std::uint8_t>(number)};
    return true;
}

} // namespace

Constellations::Numbering Constellations::OfTalker(char first, char second) {
    for (const TalkerRow& row : kTalkers) {
        if (row.first == first && row.second == second)
            return row.numbering;
    }
    return Numbering::None;
}

Constellations::Numbering Constellations::OfSystemId(std::string_view field) {
    if (field.empty())
        return Numbering::None;
    const int id = NmeaNumber::ToInt(field);
    const int count = static_cast<int>(sizeof kSystemIds / sizeof *kSystemIds);
    return id >= 1 && id <= count ? kSystemIds[id - 1] : Numbering::None;
}

bool Constellations::OtherKey(Numbering numbering, long long n, SatelliteKey& key) {
    switch (numbering) {
    case Numbering::Ranges:
        if (n >= 1 && n <= kGpsLast)
            return Make(Constellation::GPS, n, key);
        if (n > kGpsLast && n <= kSbasLast)
            return Make(Constellation::SBAS, n, key);
        if (n >= kGlonassFirst && n <= kGlonassLast)
            return Make(Constellation::GLONASS, n - (kGlonassFirst - 1), key);
        if (n >= kQzssFirst && n <= kQzssLast)
            return Make(Constellation::QZSS, n - (kQzssFirst - 1), key);
        return false;
    case Numbering::Glonass:
        // The two GLONASS forms cannot collide, as plain numbers stop at 64: 70 becomes slot 6
        // here, while 6 goes on to the next line unchanged. Without this step 70 would fail Make's
        // limit.
        if (n >= kGlonassFirst && n <= kGlonassLast)
            return Make(Constellation::GLONASS, n - (kGlonassFirst - 1), key);
        return Make(Constellation::GLONASS, n, key);
    case Numbering::Galileo:
        return Make(Constellation::Galileo, n, key);
    case Numbering::BeiDou:
        return Make(Constellation::BeiDou, n, key);
    case Numbering::Qzss:
        return Make(Constellation::QZSS, n, key);
    case Numbering::NavIC:
        return Make(Constellation::NavIC, n, key);
    case Numbering::None:
        break;
    }
    return false;
}

const char* Constellations::Name(Constellation c) {
    return kConstellations[Index(c)].name;
}

wchar_t Constellations::Letter(Constellation c) {
    return kConstellations[Index(c)].letter;
}
