#pragma once
// The sentence decoders: one NMEA sentence in, display texts out, written into the targets
// they are given (nmea/NmeaTargets.h). Says which page's refresh the sentence asks for; the
// caller decides whether that page is in view.
//
// Each decoder reads its fields by number from one split of the sentence and writes the very
// texts the pages show. Nothing is checked beyond what the decoders name: an empty or missing
// field reads as empty text, a short one gives short substrings, a number that is not one
// reads as 0; the checksum after '*' is never looked at. The decoders report nothing.
#include "nmea/NmeaTargets.h"

#include <string_view>

class SentenceDecoder {
public:
    enum class Refresh { None, Information, Satellite };

    // A zero-terminated sentence; none decodes as nothing.
    static Refresh Decode(const char* sentence, const NmeaTargets& targets);
    // A sentence by its length, as it lies in a larger buffer. Only a sentence whose
    // identifier names a decoder is split into its fields.
    static Refresh Decode(std::string_view sentence, const NmeaTargets& targets);

    // The sentences whose decoding writes display texts and nothing else, each of them in
    // full whatever came before: GGA's position and altitude (GGA also tells the fix
    // listener), RMC's time, date, speed and course. Where nothing reads those texts between
    // two sentences of a kind, only the last of the kind needs decoding. With every talker
    // both also mark the epoch of the satellite table, so none is texts only.
    enum class TextsOnly { No, Position, Time };
    static TextsOnly WritesTextsOnly(std::string_view sentence, const NmeaTargets& targets);
};
