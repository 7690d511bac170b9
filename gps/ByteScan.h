#pragma once
// Finds the next byte that the byte rules must look at, so that the bytes before it can be
// taken as one run. Outside a sentence only '$', carriage return and line feed change
// anything: every other byte, rejected or not, is simply kept in the line. Inside a sentence a
// rejected byte abandons it as well, so every byte below 0x20 and from 0x7F on stops the scan
// (tab, vertical tab and form feed among them, which the caller takes as plain).
//
// While a sentence is scanned up to its checksum, the same loads also sum it: SummedStop
// stops at '*' as well and XORs every byte it passes into the sum, so that the checksum needs
// no second walk over the sentence.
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
        return Wide(p, end, [&](__m128i x) {
            return _mm_or_si128(Unprintable(x), _mm_cmpeq_epi8(x, dollar));
        });
#else
        return PortableSentenceStop(p, end);
#endif
    }

    // As SentenceStop, but stops at '*' too; every byte before the stop is XORed into sum.
    static const unsigned char* SummedStop(const unsigned char* p, const unsigned char* end,
                                           unsigned char& sum) {
#if FIXORA_WIDE_SCAN
        const __m128i dollar = _mm_set1_epi8('$');
        const __m128i star = _mm_set1_epi8('*');
        const auto hits = [&](__m128i x) {
            return _mm_or_si128(Unprintable(x),
                                _mm_or_si128(_mm_cmpeq_epi8(x, dollar), _mm_cmpeq_epi8(x, star)));
        };
        const unsigned char* const start = p;
        __m128i acc = _mm_setzero_si128();
        const auto done = [&](const unsigned char* stop) {
            sum ^= Fold(acc);
            return stop;
        };
        if (end - p >= 16) {
            // Compared with the last block's start, not end - p each time.
            const unsigned char* const lastBlock = end - 16;
            do {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x)))) {
                    const int at = std::countr_zero(mask);
                    acc = _mm_xor_si128(acc, _mm_and_si128(x, Window(0, at)));
                    return done(p + at);
                }
                acc = _mm_xor_si128(acc, x);
                p += 16;
            } while (p <= lastBlock);
        }
        if (p == end)
            return done(end);
        if (end - start >= 16) {
            // The last sixteen bytes of the range, of which those before p are summed already.
            const unsigned char* const last = end - 16;
            const auto from = static_cast<int>(p - last);
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
            const unsigned mask =
                static_cast<unsigned>(_mm_movemask_epi8(hits(x))) >> static_cast<unsigned>(from);
            const int to = mask != 0 ? from + std::countr_zero(mask) : 16;
            acc = _mm_xor_si128(acc, _mm_and_si128(x, Window(from, to)));
            return done(last + to);
        }
        alignas(16) unsigned char padded[16];
        std::memset(padded, 'a', sizeof padded);
        std::memcpy(padded, p, static_cast<size_t>(end - p));
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(padded));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x)));
        const int to = mask != 0 ? std::countr_zero(mask) : static_cast<int>(end - p);
        acc = _mm_xor_si128(acc, _mm_and_si128(x, Window(0, to)));
        return done(p + to);
#else
        return PortableSummedStop(p, end, sum);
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
            const std::uint64_t hits = SentenceHits(Load(p));
            if (hits != 0)
                return p + FirstByte(hits);
        }
        while (p < end && *p != '$' && *p >= 0x20 && *p < 0x7F)
            ++p;
        return p;
    }

    static const unsigned char* PortableSummedStop(const unsigned char* p, const unsigned char* end,
                                                   unsigned char& sum) {
        std::uint64_t acc = 0;
        for (; end - p >= 8; p += 8) {
            const std::uint64_t w = Load(p);
            const std::uint64_t hits = SentenceHits(w) | Equal(w, '*');
            if (hits != 0) {
                const int at = FirstByte(hits);
                acc ^= w & BytesBefore(at);
                p += at;
                sum ^= Fold(acc);
                return p;
            }
            acc ^= w;
        }
        sum ^= Fold(acc);
        for (; p < end && *p != '$' && *p != '*' && *p >= 0x20 && *p < 0x7F; ++p)
            sum ^= *p;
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

    // The bytes that stop a sentence's scan: '$', below 0x20, from 0x7F on.
    static std::uint64_t SentenceHits(std::uint64_t w) {
        // Each on the low seven bits, whose sums stay within their byte.
        const std::uint64_t below20 = ~(((w & ~kHigh) + kOnes * 0x60) | w) & kHigh;
        const std::uint64_t from7F = (w | ((w & ~kHigh) + kOnes)) & kHigh;
        return below20 | from7F | Equal(w, '$');
    }

    // A word's first n bytes in memory order (n below 8) kept, the others cleared.
    static std::uint64_t BytesBefore(int n) {
        const std::uint64_t low = (std::uint64_t{1} << (8 * n)) - 1;
        if constexpr (std::endian::native == std::endian::little)
            return low;
        else
            return ~(~std::uint64_t{0} >> (8 * n));
    }

    // The XOR of a word's eight bytes.
    static unsigned char Fold(std::uint64_t w) {
        w ^= w >> 32;
        w ^= w >> 16;
        w ^= w >> 8;
        return static_cast<unsigned char>(w);
    }

    // The first marked byte in memory order.
    static int FirstByte(std::uint64_t hits) {
        if constexpr (std::endian::native == std::endian::little)
            return std::countr_zero(hits) / 8;
        else
            return std::countl_zero(hits) / 8;
    }

#if FIXORA_WIDE_SCAN
    // Every byte below 0x20 or from 0x7F on: moved by 0x60, the printable 0x20 to 0x7E come
    // to 0x80 to 0xDE, the lowest of the signed bytes, and every other byte lies above them.
    static __m128i Unprintable(__m128i x) {
        return _mm_cmpgt_epi8(_mm_add_epi8(x, _mm_set1_epi8(0x60)),
                              _mm_set1_epi8(static_cast<char>(0xDE)));
    }

    // Ones in bytes from to to (not included), zeros elsewhere.
    static __m128i Window(int from, int to) {
        alignas(16) static constexpr unsigned char kEdge[48] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
        const __m128i fromOn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEdge + 16 - from));
        const __m128i beforeTo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEdge + 32 - to));
        return _mm_and_si128(fromOn, beforeTo);
    }

    static unsigned char Fold(__m128i x) {
        x = _mm_xor_si128(x, _mm_srli_si128(x, 8));
        x = _mm_xor_si128(x, _mm_srli_si128(x, 4));
        return Fold(static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(x))));
    }

    template <class Hits>
    static const unsigned char* Wide(const unsigned char* p, const unsigned char* end,
                                     const Hits& hits) {
        const unsigned char* const start = p;
        if (end - p >= 16) {
            const unsigned char* const lastBlock = end - 16;
            do {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits(x))))
                    return p + std::countr_zero(mask);
                p += 16;
            } while (p <= lastBlock);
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
