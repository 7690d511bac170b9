#include "gps/LineAssembler.h"

#include "gps/ByteScan.h"

#include <cstring>

namespace {

template <bool kWide>
const unsigned char* LineStop(const unsigned char* p, const unsigned char* end) {
    return kWide ? ByteScan::LineStop(p, end) : ByteScan::PortableLineStop(p, end);
}

template <bool kWide>
const unsigned char* SentenceStop(const unsigned char* p, const unsigned char* end) {
    return kWide ? ByteScan::SentenceStop(p, end) : ByteScan::PortableSentenceStop(p, end);
}

template <bool kWide>
const unsigned char* SummedStop(const unsigned char* p, const unsigned char* end,
                                unsigned char& sum) {
    return kWide ? ByteScan::SummedStop(p, end, sum) : ByteScan::PortableSummedStop(p, end, sum);
}

// A byte that may follow the checksum's '*': hexadecimal digits, which change nothing in the
// byte rules, so that the line's end can be taken at once.
bool CheckDigit(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}

// White space below 0x20 other than carriage return and line feed: plain in a sentence too.
bool PlainControl(unsigned char b) {
    return b == '\t' || b == '\v' || b == '\f';
}

} // namespace

void LineAssembler::Feed(const char* bytes, size_t n, LineSink& sink) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (m_bWide)
        FeedWith<true>(p, p + n, sink);
    else
        FeedWith<false>(p, p + n, sink);
}

template <bool kWide>
void LineAssembler::FeedWith(const unsigned char* p, const unsigned char* const end,
                             LineSink& sink) {
    const bool inPlace = sink.TakesTextInPlace();
    const bool sums = sink.TakesSums();
    while (p < end) {
        if (m_nLineLength == 0) {
            // Nothing of this line is stored yet (a line feed alone stores nothing).
            p = WholeLines<kWide>(p, end, sink, inPlace, sums);
            continue;
        }
        // Everything up to the next byte that matters is kept as it is: outside a sentence
        // that takes in rejected bytes as well, which change nothing there.
        const unsigned char* run = p;
        p = m_bSentencePending == 1 ? SentenceStop<kWide>(p, end) : LineStop<kWide>(p, end);
        if (p != run)
            AppendPlain(reinterpret_cast<const char*>(run), static_cast<int>(p - run), sink);
        if (p == end)
            break;
        const unsigned char b = *p++;
        if (b == '\r') {
            CompleteLine(sink);
        } else if (b == '$') {
            m_bSentencePending = 1;
            m_bSentenceApart = m_nLineLength == kMaxLength;
            m_nSentenceStart = m_nLineLength;
            m_nSentenceLength = 0;
            AppendPlain("$", 1, sink);
        } else if (PlainControl(b)) {
            AppendPlain(reinterpret_cast<const char*>(p - 1), 1, sink);
        } else if (b != '\n') {
            // Rejected within a sentence: kept in the line, and the sentence is abandoned.
            if (m_nLineLength < kMaxLength)
                m_line[m_nLineLength++] = static_cast<char>(b);
            else
                Overflow(reinterpret_cast<const char*>(p - 1), 1, sink);
            m_nSentenceLength = 0;
            m_bSentencePending = 0;
        }
        // A line feed is stored nowhere and changes nothing.
    }
}

inline void LineAssembler::HandOn(const unsigned char* start, const unsigned char* cr,
                                  const unsigned char* dollar, const unsigned char* star,
                                  unsigned char sum, bool sums, LineSink& sink, bool inPlace) {
    const int length = static_cast<int>(cr - start);
    const char* line = reinterpret_cast<const char*>(start);
    if (!inPlace) {
        std::memcpy(m_line, start, static_cast<size_t>(length));
        m_line[length] = '\0';
        line = m_line;
    }
    sink.OnLine(line, length, 0);
    if (dollar) {
        const int at = static_cast<int>(dollar - start);
        LineSink::SentenceSum summed;
        summed.known = sums;
        summed.star = star ? static_cast<int>(star - dollar) : -1;
        summed.sum = sum;
        sink.OnSummedSentence(line + at, length - at, summed);
    }
}

template <bool kWide>
const unsigned char* LineAssembler::WholeLines(const unsigned char* p, const unsigned char* end,
                                               LineSink& sink, bool inPlace, bool sums) {
    for (;;) {
        while (p < end && *p == '\n')
            ++p;
        const unsigned char* const start = p;
        // Past kMaxLength bytes the line no longer fits its buffer: the general way goes on.
        const unsigned char* const limit = end - start > kMaxLength ? start + kMaxLength : end;
        const unsigned char* dollar = nullptr; // the pending sentence's '$'
        const unsigned char* star = nullptr;   // its first '*'
        unsigned char sum = 0;                 // of its bytes after the '$', up to the '*'
        bool summing = false;                  // sums are taken, and no '*' came yet
        if (p < limit && *p == '$') {
            // How nearly every line starts.
            dollar = p++;
            summing = sums;
        }
        for (;;) {
            if (!dollar)
                p = LineStop<kWide>(p, limit);
            else if (summing)
                p = SummedStop<kWide>(p, limit, sum);
            else
                p = SentenceStop<kWide>(p, limit);
            if (p == limit || *p == '\n')
                break;
            unsigned char b = *p;
            if (b == '*') {
                // Only a summing scan stops here, at the sentence's first '*'. Nearly always
                // two digits and the carriage return follow: the line is complete without a
                // scan.
                star = p;
                summing = false;
                if (limit - p <= 3 || p[3] != '\r' || !CheckDigit(p[1]) || !CheckDigit(p[2])) {
                    ++p;
                    continue;
                }
                p += 3;
                b = '\r';
            }
            if (b == '\r') {
                HandOn(start, p, dollar, star, sum, sums, sink, inPlace);
                break;
            }
            if (b == '$') {
                dollar = p;
                star = nullptr;
                sum = 0;
                summing = sums;
            } else if (PlainControl(b)) {
                if (summing)
                    sum ^= b;
            } else {
                dollar = nullptr; // rejected: the sentence is abandoned, the byte stays
                summing = false;
            }
            ++p;
        }
        if (p != limit && *p == '\r') {
            ++p;
            continue;
        }
        // The line goes on past this read or past kMaxLength, or a line feed lies within it:
        // what there is so far is stored as the byte rules would have stored it.
        m_nLineLength = static_cast<int>(p - start);
        std::memcpy(m_line, start, static_cast<size_t>(m_nLineLength));
        if (dollar) {
            m_bSentencePending = 1;
            m_nSentenceStart = static_cast<int>(dollar - start);
        }
        return p;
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
