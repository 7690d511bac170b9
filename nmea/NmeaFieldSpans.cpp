#include "nmea/NmeaFieldSpans.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bytes that end a field: comma, asterisk and the terminating zero.
constexpr std::array<bool, 256> MakeFieldEnds() {
    std::array<bool, 256> ends{};
    ends[','] = ends['*'] = ends['\0'] = true;
    return ends;
}

constexpr std::array<bool, 256> kFieldEnds = MakeFieldEnds();

bool EndsField(char c) {
    return kFieldEnds[static_cast<unsigned char>(c)];
}

std::string_view Cut(const char* first, const char* last) {
    size_t length = std::min(static_cast<size_t>(last - first), NmeaFieldSpans::kMaxFieldLength);
    return std::string_view(first, length);
}

} // namespace

NmeaFieldSpans::NmeaFieldSpans(const char* sentence)
    : NmeaFieldSpans(sentence, std::strlen(sentence)) {}

NmeaFieldSpans::NmeaFieldSpans(const char* sentence, size_t length)
    : m_pSentence(sentence), m_nLength(length) {
    const char* const end = sentence + length;
    const char* p = sentence;
    int count = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time while sixteen more fields still fit the kept ones.
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i star = _mm_set1_epi8('*');
    for (; end - p >= 16 && count <= kKeptFields - 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, comma)));
        const auto stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, star)));
        if (stars != 0)
            commas &= (stars & (~stars + 1)) - 1;
        for (; commas != 0; commas &= commas - 1)
            m_pEnd[count++] = p + std::countr_zero(commas);
        if (stars != 0) {
            m_pEnd[count++] = p + std::countr_zero(stars);
            m_nFields = count;
            return;
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time, up to the terminator that strlen found: this finds all the
        // commas of a word at once, and a word ends at most eight fields.
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        // The top bit of each byte of w that is zero, exactly (no borrow between bytes).
        auto zeroBytes = [](std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); };
        for (; end - p >= 8 && count <= kKeptFields - 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            std::uint64_t commas = zeroBytes(word ^ (kOnes * ','));
            const std::uint64_t stars = zeroBytes(word ^ (kOnes * '*'));
            const std::uint64_t firstStar = stars & (~stars + 1);
            if (stars != 0)
                commas &= firstStar - 1;
            for (; commas != 0; commas &= commas - 1)
                m_pEnd[count++] = p + std::countr_zero(commas) / 8;
            if (stars != 0) {
                m_pEnd[count++] = p + std::countr_zero(firstStar) / 8;
                m_nFields = count;
                return;
            }
        }
    }
    for (;; ++p) {
        if (count == kKeptFields) {
            // The last kept field ended at a comma: more follow.
            m_bMoreFields = true;
            break;
        }
        if (p == end || *p == '*') {
            m_pEnd[count++] = p;
            break;
        }
        if (*p == ',')
            m_pEnd[count++] = p;
    }
    m_nFields = count;
}

std::string_view NmeaFieldSpans::FindField(const char* sentence, long long n) {
    if (n < 0)
        return {};
    long long field = 0;
    const char* p = sentence;
    const char* start = p;
    for (;; ++p) {
        char c = *p;
        if (!EndsField(c))
            continue;
        if (field == n)
            return Cut(start, p);
        if (c != ',')
            return {};
        ++field;
        start = p + 1;
    }
}

std::string_view NmeaFieldSpans::FindField(std::string_view sentence, long long n) {
    if (n < 0)
        return {};
    long long field = 0;
    const char* p = sentence.data();
    const char* const end = p + sentence.size();
    const char* start = p;
    for (;; ++p) {
        if (p != end && !EndsField(*p))
            continue;
        if (field == n)
            return Cut(start, p);
        if (p == end || *p != ',')
            return {};
        ++field;
        start = p + 1;
    }
}

std::string_view NmeaFieldSpans::Identifier(std::string_view sentence) {
    // Nearly every identifier is the six characters of a talker and a type: eight bytes at
    // once tell that none of the first six ends the field and the seventh does.
    constexpr size_t kSix = 6;
    if constexpr (std::endian::native == std::endian::little) {
        if (sentence.size() >= sizeof(std::uint64_t)) {
            std::uint64_t w;
            std::memcpy(&w, sentence.data(), sizeof w);
            constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
            constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
            // The top bit of each byte equal to c, exactly (no carry crosses a byte).
            const auto equal = [&](char c) {
                const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
                return ~(((x & kLow7) + kLow7) | x | kLow7);
            };
            constexpr std::uint64_t kFirstSeven = 0x0080808080808080ULL;
            constexpr std::uint64_t kSeventh = 0x0080000000000000ULL;
            if (((equal(',') | equal('*')) & kFirstSeven) == kSeventh)
                return sentence.substr(0, kSix);
        }
    }
    const char* const first = sentence.data();
    const char* const end = first + sentence.size();
    const char* p = first;
    // As the split cuts it: at the first comma or asterisk (the text holds no zero byte).
    while (p != end && *p != ',' && *p != '*')
        ++p;
    return Cut(first, p);
}
