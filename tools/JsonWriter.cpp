/*
 * Gathers JSON text in a fixed buffer and passes it to a stdio stream when the buffer fills or
 * Flush is called. Raw copies text of any length, while Int and Character write into reserved
 * space and advance m_nUsed themselves. Commas and nesting are left to the caller.
 */
#include "tools/JsonWriter.h"

#include <algorithm>
#include <charconv>

JsonWriter::JsonWriter(std::FILE* out) : m_pOut(out), m_buffer(kBufferSize) {}

JsonWriter::~JsonWriter() {
    // The result is lost here, so a caller who needs it calls Flush first. The stream must still
    // be open.
    Flush();
}

void JsonWriter::Raw(std::string_view text) {
    while (!text.empty()) {
        // Flush empties the buffer even when writing fails, so the loop always moves on.
        if (m_nUsed == kBufferSize)
            Flush();
        size_t n = std::min(text.size(), kBufferSize - m_nUsed);
        text.copy(m_buffer.data() + m_nUsed, n);
        m_nUsed += n;
        text.remove_prefix(n);
    }
}

void JsonWriter::Int(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char* p = Reserve(24);
    auto [end, ec] = std::to_chars(p, p + 24, value);
    (void)ec;
    m_nUsed += static_cast<size_t>(end - p);
}

void JsonWriter::Key(std::string_view key) {
    Raw('"');
    // The key goes out unescaped: it must hold no quotes, backslashes or control characters.
    Raw(key);
    Raw("\":");
}

void JsonWriter::String(const CString& text) {
    Raw('"');
    const wchar_t* s = text.GetString();
    for (int i = 0, n = text.GetLength(); i < n; ++i)
        Character(static_cast<unsigned long>(s[i]));
    Raw('"');
}

void JsonWriter::String(std::string_view bytes) {
    Raw('"');
    // Each byte is taken as a code point, so 0xE9 comes out as C3 A9. Without the cast a signed
    // char would turn negative and end as U+FFFD.
    for (char b : bytes)
        Character(static_cast<unsigned char>(b));
    Raw('"');
}

void JsonWriter::Character(unsigned long c) {
    static constexpr char kHex[] = "0123456789abcdef";
    char* p = Reserve(6);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        *p = static_cast<char>(c);
        m_nUsed += 1;
    } else if (c == '"' || c == '\\') {
        p[0] = '\\';
        p[1] = static_cast<char>(c);
        m_nUsed += 2;
    } else if (c < 0x20 || c == 0x7F) {
        p[0] = '\\';
        p[1] = 'u';
        p[2] = '0';
        p[3] = '0';
        p[4] = kHex[(c >> 4) & 0xF];
        p[5] = kHex[c & 0xF];
        m_nUsed += 6;
    } else {
        // Surrogates and values past U+10FFFF have no UTF-8 form; U+FFFD stands in for them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x800) {
            p[0] = static_cast<char>(0xC0 | (c >> 6));
            p[1] = static_cast<char>(0x80 | (c & 0x3F));
            m_nUsed += 2;
        } else if (c < 0x10000) {
            // U+20AC, for example, gives E2 82 AC.
            p[0] = static_cast<char>(0xE0 | (c >> 12));
            p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            p[2] = static_cast<char>(0x80 | (c & 0x3F));
            m_nUsed += 3;
        } else {
            p[0] = static_cast<char>(0xF0 | (c >> 18));
            p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            p[3] = static_cast<char>(0x80 | (c & 0x3F));
            m_nUsed += 4;
        }
    }
}

bool JsonWriter::Flush() {
    if (m_nUsed > 0 && m_bOk) {
        if (std::fwrite(m_buffer.data(), 1, m_nUsed, m_pOut) != m_nUsed)
            m_bOk = false;
    }
    m_nUsed = 0;
    if (m_bOk && std::fflush(m_pOut) != 0)
        m_bOk = false;
    return m_bOk;
}
