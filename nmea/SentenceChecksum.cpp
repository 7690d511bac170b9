#include "nmea/SentenceChecksum.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kDigits = 2;

// Each byte's value as a hexadecimal digit, -1 for any other: looked up, as every sentence
// has two.
constexpr std::array<std::int8_t, 256> MakeHexValues() {
    std::array<std::int8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[static_cast<size_t>(c)] =
            c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
            : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
            : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                                   : std::int8_t{-1};
    }
    return values;
}

constexpr std::array<std::int8_t, 256> kHexValues = MakeHexValues();

int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

} // namespace

SentenceChecksum::Verdict SentenceChecksum::Check(std::string_view sentence) {
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos)
        return Verdict::Absent;
    // Eight bytes a word: XOR does not care where a byte stands, so the word's bytes folded
    // together give the same sum as one byte at a time.
    const char* p = sentence.data() + (sentence.empty() ? 0 : 1);
    const char* const end = sentence.data() + star;
    std::uint64_t words = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        words ^= w;
    }
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    auto sum = static_cast<unsigned>(words & 0xFF);
    for (; p < end; ++p)
        sum ^= static_cast<unsigned char>(*p);
    return Judge(sentence, star, sum);
}

SentenceChecksum::Verdict SentenceChecksum::Check(std::string_view sentence,
                                                  const LineSink::SentenceSum& sum) {
    if (!sum.known)
        return Check(sentence);
    if (sum.star < 0)
        return Verdict::Absent;
    return Judge(sentence, static_cast<size_t>(sum.star), sum.sum);
}

SentenceChecksum::Verdict SentenceChecksum::Judge(std::string_view sentence, size_t star,
                                                  unsigned sum) {
    // Anything but exactly two digits after the '*' (one lost, a byte added) is a damaged
    // sentence too, not one without a checksum.
    if (sentence.size() - star - 1 != kDigits)
        return Verdict::Wrong;
    const int high = HexValue(sentence[star + 1]);
    const int low = HexValue(sentence[star + 2]);
    if (high < 0 || low < 0)
        return Verdict::Wrong;
    return sum == static_cast<unsigned>(high * 16 + low) ? Verdict::Right : Verdict::Wrong;
}
