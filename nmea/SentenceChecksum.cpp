#include "nmea/SentenceChecksum.h"

namespace {

constexpr size_t kDigits = 2;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

SentenceChecksum::Verdict SentenceChecksum::Check(std::string_view sentence) {
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos)
        return Verdict::Absent;
    // Anything but exactly two digits after the '*' (one lost, a byte added) is a damaged
    // sentence too, not one without a checksum.
    if (sentence.size() - star - 1 != kDigits)
        return Verdict::Wrong;
    const int high = HexValue(sentence[star + 1]);
    const int low = HexValue(sentence[star + 2]);
    if (high < 0 || low < 0)
        return Verdict::Wrong;
    unsigned sum = 0;
    for (size_t i = sentence.empty() ? 0 : 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return sum == static_cast<unsigned>(high * 16 + low) ? Verdict::Right : Verdict::Wrong;
}
