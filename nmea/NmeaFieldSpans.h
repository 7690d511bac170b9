#pragma once
// The fields of one sentence, found in a single walk: the same fields, cut the same way, as
// CFixoraApp::GetNmeaField returns one at a time, but without walking the sentence again for
// each field or copying anything. Fields are split at commas, field 0 is the identifier with
// its '$', and the walk ends at the asterisk that starts the checksum.
#include <cstddef>
#include <string_view>

class NmeaFieldSpans {
public:
    // GetNmeaField gives back at most this many characters of a field (its wide buffer holds
    // 1024 characters with the terminator); a longer field is cut to its first 1023.
    static constexpr size_t kMaxFieldLength = 1023;
    // The decoders read fields 0 to 19; the first 32 are kept, and a GSV that asks for more
    // (only a damaged one does) is answered by a walk of its own.
    static constexpr int kKeptFields = 32;

    // The sentence must stay alive and unchanged while the spans are used. Its text ends at
    // its zero byte, or after length bytes where it lies in a larger buffer.
    explicit NmeaFieldSpans(const char* sentence);
    NmeaFieldSpans(const char* sentence, size_t length);

    // Field n as bytes, cut to kMaxFieldLength; empty when the sentence has no field n.
    std::string_view Field(long long n) const {
        if (n >= 0 && n < m_nFields) {
            const char* start = n == 0 ? m_pSentence : m_pEnd[n - 1] + 1;
            const auto length = static_cast<size_t>(m_pEnd[n] - start);
            return std::string_view(start, length < kMaxFieldLength ? length : kMaxFieldLength);
        }
        return n < 0 || !m_bMoreFields ? std::string_view()
                                       : FindField(std::string_view(m_pSentence, m_nLength), n);
    }

    // How many fields the sentence has; kKeptFields for that many or more.
    int Count() const { return m_bMoreFields ? kKeptFields : m_nFields; }

    // One walk for one field, the way GetNmeaField cuts it: up to the zero byte, or to the
    // end of the text.
    static std::string_view FindField(const char* sentence, long long n);
    static std::string_view FindField(std::string_view sentence, long long n);
    // Field 0 alone (the identifier), without splitting the rest.
    static std::string_view Identifier(std::string_view sentence);

private:
    const char* m_pSentence;
    size_t m_nLength;
    int m_nFields = 0;          // fields kept in m_pEnd
    bool m_bMoreFields = false; // the sentence has fields beyond the kept ones
    // Where each kept field ends (at its comma, asterisk or the terminator); the next one
    // starts after it. Only the first m_nFields are set.
    const char* m_pEnd[kKeptFields];
};
