#pragma once
// Finds the next byte that the byte rules must look at, so that the bytes before it can be
// taken as one run. Outside a sentence only '$', carriage return and line feed change
// anything: every other byte, rejected or not, is simply kept in the line. Inside a sentence a
// rejected byte abandons it as well, so every byte below 0x20 and from 0x7F on stops the scan
// (tab, vertical tab and form feed among them, which the caller takes as plain).
//
// Each search comes in two ways that must agree on every input: sixteen bytes at a time with
// SSE2 (which every x86-64 has), and a portable one of eight bytes a word for any other
// machine. LineAssembler is built on either; the tests and the fuzzer run both.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define FIXORA_WIDE_SCAN 1
#else
#define FIXORA_WIDE_SCAN 0
#endif

class ByteScan {
public:
    // (Without SSE2 the wide calls take the portable way.)

    // The first '$', carriage return or line feed in [p, end), or end.
    static const unsigned char* LineStop(const unsigned char* p, const unsigned char* end) {
#if FIXORA_WIDE_SCAN
        const __m128i dollar = _mm_set1_epi8('$');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        return Wide(p, end, [&](__m128i x) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, dollar), _mm_cmpeq_epi8(x, cr)),
                                _mm_cmpeq_epi8(x, lf));
        });
#else
        return PortableLineStop(p, end);
#endif
    }

    // The first byte in [p, end) that is '$', below 0x20 or from 0x7F on, or end.
    static const unsigned char* SentenceStop(const unsigned char* p, const unsigned char* end) {
#if FIXORA_WIDE_SCAN
        const __m128i dollar = _mm_set1_epi8('$');
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i del = _mm_set1_epi8(0x7F);
        return Wide(p, end, [&](__m128i x) {
            // Compared as signed bytes, 0x80 to 0xFF are negative and so below 0x20 too.
            return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, space), _mm_cmpeq_epi8(x, del)),
                                _mm_cmpeq_epi8(x, dollar));
        });
#else
        return PortableSentenceStop(p, end);
#endif
    }

    static const unsigned char* PortableLineStop(const unsigned char* p, const unsigned char* end) {
        for (; end - p >= 8; p += 8) {
            const std::uint64_t w = Load(p);
            const std::uint64_t hits = Equal(w, '$') | Equal(w, '\r') | Equal(w, '\n');
            if (hits != 0)
                return p + FirstByte(hits);
        }
        while (p < end && *p != '$' && *p != '\r' && *p != '\n')
            ++p;
        return p;
    }

    static const unsigned char* PortableSentenceStop(const unsigned char* p,
                                                     const unsigned char* end) {
        for (; end - p >= 8; p += 8) {
            const std::uint64_t w = Load(p);
            // Each on the low seven bits, whose sums stay within their byte.
            const std::uint64_t below20 = ~(((w & ~kHigh) + kOnes * 0x60) | w) & kHigh;
            const std::uint64_t from7F = (w | ((w & ~kHigh) + kOnes)) & kHigh;
            const std::uint64_t hits = below20 | from7F | Equal(w, '$');
            if (hits != 0)
                return p + FirstByte(hits);
        }
        while (p < end && *p != '$' && *p >= 0x20 && *p < 0x7F)
            ++p;
        return p;
    }

private:
    static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    static constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

    static std::uint64_t Load(const unsigned char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    // The top bit of each byte of w equal to c, exactly: no carry crosses a byte, so the
    // first marked byte is the first hit whatever the byte order.
    static std::uint64_t Equal(std::uint64_t w, unsigned char c) {
        const std::uint64_t x = w ^ (kOnes * c);
        return ~(((x & ~kHigh) + ~kHigh) | x | ~kHigh);
    }

    // The first marked byte in memory order.
    static int FirstByte(std::uint64_t hits) {
        if constexpr (std::endian::native == std::endian::little)
            return std::countr_zero(hits) / 8;
        else
            return std::countl_zero(hits) / 8;
    }

#if FIXORA_WIDE_SCAN
    template <class Hits>
    static const unsigned char* Wide(const unsigned char* p, const unsigned char* end,
                                     const Hits& hits) {
        const unsigned char* const start = p;
        for (; end - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x))))
                return p + std::countr_zero(mask);
        }
        if (p == end)
            return end;
        if (end - start >= 16) {
            // The last sixteen bytes of the range, of which those before p are known clean.
            const unsigned char* const last = end - 16;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x))) >>
                                  static_cast<unsigned>(p - last);
            return mask != 0 ? p + std::countr_zero(mask) : end;
        }
        // A range shorter than sixteen bytes, padded with a byte that never stops a scan.
        alignas(16) unsigned char padded[16];
        std::memset(padded, 'a', sizeof padded);
        std::memcpy(padded, p, static_cast<size_t>(end - p));
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(padded));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x)));
        return mask != 0 ? p + std::countr_zero(mask) : end;
    }
#endif
};
