#pragma once
// The sentence decoders: one NMEA sentence in, display texts out, written into the targets
// they are given (nmea/NmeaTargets.h). Says which page's refresh the sentence asks for; the
// caller decides whether that page is in view.
//
// Each decoder reads its fields by number from one split of the sentence and writes the very
// texts the pages show. Without a gate in the targets nothing is checked beyond what the
// decoders name: an empty or missing field reads as empty text, a short one gives short
// substrings, a number that is not one reads as 0, and the checksum after '*' is never looked
// at. With a gate that verifies (nmea/SentenceGate.h), a sentence with a wrong checksum is not
// decoded, and a GGA position that cannot be true is unknown. The decoders report nothing.
#include "gps/LineSink.h"
#include "nmea/NmeaTargets.h"

#include <string_view>

class SentenceDecoder {
public:
    enum class Refresh { None, Information, Satellite };

    // A zero-terminated sentence; none decodes as nothing.
    static Refresh Decode(const char* sentence, const NmeaTargets& targets);
    // A sentence by its length, as it lies in a larger buffer. Without a gate only a sentence
    // whose identifier names a decoder is split into its fields. The byte rules' sum of the
    // sentence, where known, spares the gate a walk over it.
    static Refresh Decode(std::string_view sentence, const NmeaTargets& targets,
                          const LineSink::SentenceSum& sum = {});
    // A sentence that the targets' gate, if they have one, has admitted and observed
    // already, decoded by the talker rule of targets.allTalkers.
    static Refresh DecodeAdmitted(std::string_view sentence, const NmeaTargets& targets);
};
