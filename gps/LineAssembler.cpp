#include "gps/LineAssembler.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

enum ByteClass : unsigned char { kPlain, kRejected, kCarriageReturn, kLineFeed, kDollar };

// The C library's isprint || isspace of the byte in the "C" locale: 0x09-0x0D and 0x20-0x7E.
// Bytes from 0x80 on are rejected: they are no NMEA text, and isprint of the negative value
// that a signed char gives them is undefined.
constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        bool accepted = (b >= 0x09 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E);
        classes[b] = accepted ? kPlain : kRejected;
    }
    classes['\r'] = kCarriageReturn;
    classes['\n'] = kLineFeed;
    classes['$'] = kDollar;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// Eight bytes at a time: true when none of them can be other than plain, that is none is
// below 0x20, none is 0x7F or above, and none is '$'. (Tab to carriage return are below 0x20:
// such a word goes the byte-by-byte way, which sorts them.) Each test is exact for "any byte".
bool AllPlain(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t below20 = (w - kOnes * 0x20) & ~w & kHigh;
    const std::uint64_t from7F = (w | ((w & ~kHigh) + kOnes)) & kHigh;
    const std::uint64_t dollars = w ^ (kOnes * '$');
    const std::uint64_t dollar = (dollars - kOnes) & ~dollars & kHigh;
    return (below20 | from7F | dollar) == 0;
}

} // namespace

void LineAssembler::Feed(const char* bytes, size_t n, LineSink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + n;
    while (p < end) {
        // Most bytes are plain: take them a run at a time, eight at once up to the word that
        // holds anything else.
        const unsigned char* run = p;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (!AllPlain(word))
                break;
            p += 8;
        }
        while (p < end && kClasses[*p] == kPlain)
            ++p;
        if (p != run)
            AppendPlain(reinterpret_cast<const char*>(run), static_cast<int>(p - run), sink);
        if (p == end)
            break;
        const unsigned char b = *p++;
        switch (kClasses[b]) {
        case kRejected:
            if (m_nLineLength < kMaxLength)
                m_line[m_nLineLength++] = static_cast<char>(b);
            else
                Overflow(reinterpret_cast<const char*>(p - 1), 1, sink);
            m_nSentenceLength = 0;
            m_bSentencePending = 0;
            break;
        case kCarriageReturn:
            CompleteLine(sink);
            break;
        case kDollar:
            m_bSentencePending = 1;
            m_bSentenceApart = m_nLineLength == kMaxLength;
            m_nSentenceStart = m_nLineLength;
            m_nSentenceLength = 0;
            AppendPlain("$", 1, sink);
            break;
        default: // line feed: stored nowhere, changes nothing
            break;
        }
    }
}

void LineAssembler::Overflow(const char* bytes, int n, LineSink& sink) {
    if (m_nLineDropped == 0)
        sink.OnOverflow(m_line, m_nLineLength);
    sink.OnOverflow(bytes, n);
    m_nLineDropped += n;
}

void LineAssembler::AppendPlain(const char* bytes, int n, LineSink& sink) {
    int room = kMaxLength - m_nLineLength;
    int kept = n < room ? n : room;
    if (kept > 0) {
        std::memcpy(m_line + m_nLineLength, bytes, static_cast<size_t>(kept));
        m_nLineLength += kept;
    }
    if (n > kept)
        Overflow(bytes + kept, n - kept, sink);
    if (m_bSentencePending != 1 || (kept == n && !m_bSentenceApart))
        return;
    if (!m_bSentenceApart) {
        // The line is full: what the sentence has so far moves to its own buffer.
        m_nSentenceLength = m_nLineLength - m_nSentenceStart;
        std::memcpy(m_sentence, m_line + m_nSentenceStart, static_cast<size_t>(m_nSentenceLength));
        m_bSentenceApart = true;
        bytes += kept;
        n -= kept;
    }
    if (n > kMaxLength - m_nSentenceLength) {
        // Longer than its buffer: abandoned rather than handed over cut.
        m_bSentencePending = 0;
        return;
    }
    std::memcpy(m_sentence + m_nSentenceLength, bytes, static_cast<size_t>(n));
    m_nSentenceLength += n;
}

void LineAssembler::CompleteLine(LineSink& sink) {
    m_line[m_nLineLength] = '\0';
    sink.OnLine(m_line, m_nLineLength, m_nLineDropped);
    if (m_bSentencePending == 1) {
        if (m_bSentenceApart) {
            m_sentence[m_nSentenceLength] = '\0';
            sink.OnSentence(m_sentence, m_nSentenceLength);
        } else {
            // Ends where the line ends, at its terminating zero.
            sink.OnSentence(m_line + m_nSentenceStart, m_nLineLength - m_nSentenceStart);
        }
    }
    Reset();
}

void LineAssembler::Reset() {
    m_nLineLength = 0;
    m_nLineDropped = 0;
    m_bSentencePending = 0;
    m_nSentenceStart = 0;
    m_bSentenceApart = false;
    m_nSentenceLength = 0;
}
