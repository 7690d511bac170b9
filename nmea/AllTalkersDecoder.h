#pragma once
// The any-talker halves of the GSA and GSV decoders, and the epoch that GGA and RMC times
// mark, all into the satellite table's per-talker layout (nmea/SatelliteTable.h).
//
// Used satellites: a multi-GNSS receiver sends a GSA per constellation each epoch, so "used"
// is the union of the epoch's GSAs. An epoch begins at the first GSA after a GGA or RMC with a
// new time, which takes in a receiver that sends its GSAs before its GGA as well as one that
// sends them after. A GSA's satellites are read by its system ID (field 18) where it has one,
// else by its talker.
//
// GSV: each talker's group (and signal, for receivers that send a group per signal) is kept
// apart, with the count its messages announced and the last part taken. A part that does not
// follow (a number below 1 or above the count, a count that changed, a part skipped) clears
// that group's satellites only, and decoding carries on.
#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaTargets.h"

#include <string_view>

class AllTalkersDecoder {
public:
    // A GGA's or RMC's time field: a new one begins an epoch at the next GSA.
    static void NoteTime(std::string_view time, const NmeaTargets& targets);
    // The used satellites of one GSA; with the Information texts there, the mode text too.
    static void Gsa(const NmeaFieldSpans& fields, const wchar_t* modeText,
                    const NmeaTargets& targets);
    static void Gsv(const NmeaFieldSpans& fields, const NmeaTargets& targets);
};
