#include "gps/LineAssembler.h"

#include <array>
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

} // namespace

void LineAssembler::Feed(const char* bytes, size_t n, LineSink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + n;
    while (p < end) {
        // Most bytes are plain: take them a run at a time.
        const unsigned char* run = p;
        while (p < end && kClasses[*p] == kPlain)
            ++p;
        if (p != run)
            AppendPlain(reinterpret_cast<const char*>(run), static_cast<int>(p - run));
        if (p == end)
            break;
        const unsigned char b = *p++;
        switch (kClasses[b]) {
        case kRejected:
            if (m_nLineLength < kMaxLength)
                m_line[m_nLineLength++] = static_cast<char>(b);
            else
                ++m_nLineDropped;
            m_nSentenceLength = 0;
            m_bSentencePending = 0;
            break;
        case kCarriageReturn:
            CompleteLine(sink);
            break;
        case kDollar:
            m_nSentenceLength = 0;
            m_bSentencePending = 1;
            AppendPlain("$", 1);
            break;
        default: // line feed: stored nowhere, changes nothing
            break;
        }
    }
}

void LineAssembler::AppendPlain(const char* bytes, int n) {
    int room = kMaxLength - m_nLineLength;
    int kept = n < room ? n : room;
    if (kept > 0) {
        std::memcpy(m_line + m_nLineLength, bytes, static_cast<size_t>(kept));
        m_nLineLength += kept;
    }
    m_nLineDropped += n - kept;
    // Bytes outside a pending sentence are never handed over, so they need not be kept.
    if (m_bSentencePending != 1 || n == 0)
        return;
    if (n > kMaxLength - m_nSentenceLength) {
        m_nSentenceLength = 0;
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
        m_sentence[m_nSentenceLength] = '\0';
        sink.OnSentence(m_sentence, m_nSentenceLength);
    }
    Reset();
}

void LineAssembler::Reset() {
    m_nLineLength = 0;
    m_nLineDropped = 0;
    m_nSentenceLength = 0;
    m_bSentencePending = 0;
}
