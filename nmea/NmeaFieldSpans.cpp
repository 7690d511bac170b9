#include "nmea/NmeaFieldSpans.h"

#include <algorithm>

namespace {

std::string_view Cut(const char* first, const char* last) {
    size_t length = std::min(static_cast<size_t>(last - first), NmeaFieldSpans::kMaxFieldLength);
    return std::string_view(first, length);
}

} // namespace

NmeaFieldSpans::NmeaFieldSpans(const char* sentence) : m_pSentence(sentence) {
    const char* p = sentence;
    const char* start = p;
    for (;;) {
        char c = *p;
        if (c == ',' || c == '*' || c == '\0') {
            m_spans[m_nFields++] = Cut(start, p);
            if (c != ',')
                return;
            if (m_nFields == kKeptFields) {
                m_bMoreFields = true;
                return;
            }
            start = p + 1;
        }
        ++p;
    }
}

std::string_view NmeaFieldSpans::Field(long long n) const {
    if (n < 0)
        return {};
    if (n < m_nFields)
        return m_spans[n];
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
        if (c != ',' && c != '*' && c != '\0')
            continue;
        if (field == n)
            return Cut(start, p);
        if (c != ',')
            return {};
        ++field;
        start = p + 1;
    }
}
