/*
 * Formats JSON tokens straight into one fixed buffer and writes it out when the next piece does
 * not fit. The string and number writers ask Reserve for their longest possible output, write
 * through the pointer, then advance m_nUsed by what they really used. Commas and brackets are up
 * to the caller, through Raw. The first failed write sticks: later output is dropped and Flush
 * keeps returning false. The destructor flushes, so the stream must still be open then.
 */
#include "tools/cli/JsonWriter.h"

#include "tools/cli/Utf8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <type_traits>

JsonWriter::JsonWriter(std::FILE* out) : m_pOut(out), m_buffer(kBufferSize) {}

JsonWriter::~JsonWriter() {
    Flush();
}

// Fills what is left of the buffer, flushes and goes on, so text longer than the whole buffer
// passes too.
void JsonWriter::RawInParts(std::string_view text) {
    while (!text.empty()) {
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

// The key is not escaped, so it must hold no quote, backslash or control character.
void JsonWriter::Key(std::string_view key) {
    Raw('"');
    Raw(key);
    Raw("\":");
}

void JsonWriter::String(std::wstring_view text) {
    QuotedString(text.data(), text.size());
}

void JsonWriter::String(std::string_view bytes) {
    QuotedString(bytes.data(), bytes.size());
}

void JsonWriter::Utf8String(std::string_view text) {
    Raw('"');
    // In pieces as QuotedString; a sequence may run up to three bytes past a piece's end,
    // and a byte never takes more room than its escape.
    constexpr size_t kPiece = 4096;
    while (!text.empty()) {
        const size_t part = std::min(text.size(), kPiece);
        char* const begin = Reserve((part + 3) * kMaxEscape);
        char* p = begin;
        size_t i = 0;
        // The last sequence may carry i past part. Removing i bytes, not part, starts the next
        // piece on a sequence boundary.
        while (i < part) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
                *p++ = static_cast<char>(b);
                ++i;
                continue;
            }
            char32_t c = 0;
            const size_t length = Utf8Sequence::Read(text.substr(i), c);
            // Length 0 is an invalid byte: it alone is replaced, and reading resumes at the next
            // one. Length 1 here is a quote, backslash or control character that needs its escape.
            if (length <= 1) {
                p = Character(p, length == 0 ? 0xFFFD : c);
                ++i;
            } else {
                text.copy(p, length, i);
                p += length;
                i += length;
            }
        }
        m_nUsed += static_cast<size_t>(p - begin);
        text.remove_prefix(i);
    }
    Raw('"');
}

template <class Char> void JsonWriter::QuotedString(const Char* s, size_t n) {
    Raw('"');
    // In pieces that fit the buffer at their longest, each character escaped at most.
    constexpr size_t kPiece = 4096;
    while (n > 0) {
        const size_t part = std::min(n, kPiece);
        char* const begin = Reserve(part * kMaxEscape);
        char* p = begin;
        for (size_t i = 0; i < part; ++i) {
            // Without the unsigned step a negative char would widen to a huge number and become
            // U+FFFD; byte E9 has to arrive as 233.
            const auto c =
                static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(s[i]));
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
                *p++ = static_cast<char>(c);
            else
                p = Character(p, c);
        }
        m_nUsed += static_cast<size_t>(p - begin);
        s += part;
        n -= part;
    }
    Raw('"');
}

char* JsonWriter::Character(char* p, unsigned long c) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (c == '"' || c == '\\') {
        *p++ = '\\';
        *p++ = static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[(c >> 4) & 0xF];
        *p++ = kHex[c & 0xF];
    } else if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

bool JsonWriter::Flush() {
    // After a failure the buffer is emptied without writing, so Reserve still finds room and
    // callers need not check after each token.
    if (m_nUsed > 0 && m_bOk) {
        if (std::fwrite(m_buffer.data(), 1, m_nUsed, m_pOut) != m_nUsed) {
            m_bOk = false;
            m_nError = errno;
        }
    }
    m_nUsed = 0;
    // fwrite may only have filled the stream's own buffer; a full disk can first show up here.
    if (m_bOk && std::fflush(m_pOut) != 0) {
        m_bOk = false;
        m_nError = errno;
    }
    return m_bOk;
}
