#include "nmea/NmeaFieldSpans.h"

#include <algorithm>
#include <array>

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

NmeaFieldSpans::NmeaFieldSpans(const char* sentence) : m_pSentence(sentence) {
    const char* p = sentence;
    for (;;) {
        const char* start = p;
        while (!EndsField(*p))
            ++p;
        m_pStart[m_nFields] = start;
        m_nLength[m_nFields] = std::min(static_cast<size_t>(p - start), kMaxFieldLength);
        ++m_nFields;
        if (*p != ',')
            return;
        if (m_nFields == kKeptFields) {
            m_bMoreFields = true;
            return;
        }
        ++p;
    }
}

std::string_view NmeaFieldSpans::Field(long long n) const {
    if (n < 0)
        return {};
    if (n < m_nFields)
        return std::string_view(m_pStart[n], m_nLength[n]);
    if (!m_bMoreFields)
        return {};
    return FindField(m_pSentence, n);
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
