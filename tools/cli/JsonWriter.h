#pragma once
// Writes JSON to a stream through one large buffer. Strings are always valid JSON and UTF-8,
// whatever they hold: quotes and backslashes are escaped, control characters become \u00XX,
// and a character that is not a Unicode scalar value becomes U+FFFD.
#include <cstdio>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    static constexpr size_t kBufferSize = 1 << 20;

    explicit JsonWriter(std::FILE* out);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Literal JSON text, written as it is.
    void Raw(std::string_view text) {
        if (kBufferSize - m_nUsed >= text.size()) {
            text.copy(m_buffer.data() + m_nUsed, text.size());
            m_nUsed += text.size();
        } else {
            RawInParts(text);
        }
    }
    void Raw(char c) {
        if (m_nUsed == kBufferSize)
            Flush();
        m_buffer[m_nUsed++] = c;
    }
    void Int(long long value);
    void Bool(bool value) { Raw(value ? "true" : "false"); }
    // A string of wide text, each character its Unicode value.
    void String(std::wstring_view text);
    // A string of received bytes, each the character of the same value (Latin-1), as the
    // pages show them: nothing a receiver sent is lost or guessed at.
    void String(std::string_view bytes);
    // A string of text meant as UTF-8 (a file name, the tool's own words): each valid
    // sequence passes as it is, each byte that is none becomes U+FFFD.
    void Utf8String(std::string_view text);
    // "key": with its separator.
    void Key(std::string_view key);

    // Writes the buffered text out; false once any write has failed.
    bool Flush();
    bool Ok() const { return m_bOk; }
    // The errno of the first failed write, 0 while none has failed.
    int Error() const { return m_nError; }

private:
    // The longest escape of one character: \u00XX.
    static constexpr size_t kMaxEscape = 6;

    void RawInParts(std::string_view text);
    template <class Char> void QuotedString(const Char* s, size_t n);
    // Writes character c (Unicode) as JSON string content at p; returns the end.
    static char* Character(char* p, unsigned long c);
    // Room for at least n more bytes.
    char* Reserve(size_t n) {
        if (kBufferSize - m_nUsed < n)
            Flush();
        return m_buffer.data() + m_nUsed;
    }

    std::FILE* m_pOut;
    std::vector<char> m_buffer;
    size_t m_nUsed = 0;
    bool m_bOk = true;
    int m_nError = 0;
};
