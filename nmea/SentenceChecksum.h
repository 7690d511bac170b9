#pragma once
// A sentence's checksum: '*' and two hexadecimal digits after the body, the XOR of every byte
// between the '$' and the '*'. A sentence without a '*' has no checksum and is taken as sent;
// one whose checksum is there but does not match (or is not two hex digits) was damaged on
// the way, and its values are not to be believed.
#include "gps/LineSink.h"

#include <string_view>

class SentenceChecksum {
public:
    enum class Verdict { Absent, Right, Wrong };

    // sentence: from its '$' to its end, without the carriage return (as the byte rules give it).
    static Verdict Check(std::string_view sentence);
    // The same from what the byte rules summed as they scanned it (LineSink::SentenceSum), so
    // that the body is not walked again; a sum not known is taken the first way.
    static Verdict Check(std::string_view sentence, const LineSink::SentenceSum& sum);
    // Whether a sentence's values may be decoded: everything but a wrong checksum.
    static bool Decodable(std::string_view sentence) { return Check(sentence) != Verdict::Wrong; }

private:
    // A sentence whose first '*' is at star and whose bytes between '$' and '*' XOR to sum.
    static Verdict Judge(std::string_view sentence, size_t star, unsigned sum);
};
