/*
 * Implements the wide string's slicing, searching, formatting, UTF-8 conversion and resource
 * loading over a std::wstring. Format arrives at FormatV with CString arguments already turned
 * into pointers; TranslateFormat rewrites the format text and vswprintf fills a buffer that grows
 * until the result fits. The UTF-8 pair treats one wchar_t as one whole code point and puts U+FFFD
 * in place of what it cannot convert.
 */
#include "CString.h"

#include "Resources.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

CString::CString(const char* s) {
    if (!s)
        return;
    // The step through unsigned char keeps high bytes positive: 0xE9 becomes U+00E9 and not a
    // sign-extended value.
    for (; *s; ++s)
        m_str += static_cast<wchar_t>(static_cast<unsigned char>(*s));
}

CString CString::Mid(int first) const {
    if (first < 0)
        first = 0;
    if (static_cast<size_t>(first) >= m_str.size())
        return CString();
    return CString(m_str.substr(static_cast<size_t>(first)));
}

CString CString::Mid(int first, int count) const {
    // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc".
    if (first < 0)
        first = 0;
    if (count <= 0 || static_cast<size_t>(first) >= m_str.size())
        return CString();
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    if (static_cast<size_t>(count) >= m_str.size())
        return *this;
    // Right(2) of "abcdef" starts at 6 - 2 = 4 and gives "ef".
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

int CString::Find(const wchar_t* sub, int start) const {
    if (start < 0)
        start = 0;
    // A null text is searched for as an empty one, which matches at start itself as long as start
    // is not past the end.
    auto pos = m_str.find(sub ? sub : L"", static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0)
        start = 0;
    auto pos = m_str.find(ch, static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

namespace {

// Rewrites a format from the handset convention (%s wide) to the C library's (%ls wide).
std::wstring TranslateFormat(const wchar_t* fmt) {
    std::wstring out;
    for (const wchar_t* p = fmt; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        // A doubled percent sign is copied whole, so its second half is not taken for the start of
        // another conversion.
        if (*p == L'%') {
            out += *p;
            continue;
        }
        // flags, width, precision
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        // Only h or l directly before s or c is taken off here; the same letters before a number
        // conversion, as in %ld, are copied further down.
        bool narrow = false, wide = false;
        if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
            narrow = true;
            ++p;
        } else if (*p == L'l' && (p[1] == L's' || p[1] == L'c')) {
            wide = true;
            ++p;
        }
        // The format ended inside a conversion. Leaving now keeps the outer loop's step from
        // running past the terminator.
        if (!*p)
            break;
        wchar_t conv = *p;
        // Here %-8s becomes %-8ls, %ls stays %ls because its l was taken off and is put back, and
        // %hs becomes plain %s, which the C library reads as narrow.
        if (conv == L's' || conv == L'c') {
            if (!narrow)
                out += L'l';
            (void)wide;
            out += conv;
        } else if (conv == L'S' || conv == L'C') {
            // The capital forms mean narrow text, so %S becomes %s.
            out += static_cast<wchar_t>(conv == L'S' ? L's' : L'c');
        } else {
            // keep other length modifiers and the conversion as written
            while (*p && std::wcschr(L"hlLqjzt", *p))
                out += *p++;
            if (!*p)
                break;
            out += *p;
        }
    }
    return out;
}

} // namespace

void CString::FormatV(const wchar_t* fmt, ...) {
    std::wstring f = TranslateFormat(fmt ? fmt : L"");
    std::vector<wchar_t> buf(256);
    va_list args;
    va_start(args, fmt);
    // Each try formats from its own copy of the arguments: a va_list is used up by one call.
    for (;;) {
        va_list ap;
        va_copy(ap, args);
        int n = std::vswprintf(buf.data(), buf.size(), f.c_str(), ap);
        va_end(ap);
        // vswprintf reports a short buffer only as a negative number, without the size needed, so
        // the buffer is enlarged blindly. The text is replaced only after formatting is done, so
        // an argument may point into this very string.
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
            m_str.assign(buf.data(), static_cast<size_t>(n));
            break;
        }
        // The buffer goes from 256 up by fours; the last try has 4194304 characters. A conversion
        // error is negative too, so it runs through the same tries and ends as an empty text.
        if (buf.size() > (1u << 20)) {
            m_str.clear();
            break;
        }
        buf.resize(buf.size() * 4);
    }
    va_end(args);
}

std::string CString::ToUtf8() const {
    std::string out;
    out.reserve(m_str.size());
    for (wchar_t wc : m_str) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a wide character, not a byte
        auto c = static_cast<std::uint32_t>(wc);
        // Surrogates and values past the Unicode range have no valid UTF-8 form. A negative
        // wchar_t also lands here, being huge once unsigned.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC shows the split: its top four bits give E2, the next six 82 and the last six
            // AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

CString CString::FromUtf8(std::string_view s) {
    std::wstring out;
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // These defaults stand for a byte that starts no sequence, or one whose sequence is cut
        // off by the end of the text. One byte is consumed each time, so the loop always advances.
        std::uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size()) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < s.size()) {
            c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((b & 0xF8) == 0xF0 && i + 3 < s.size()) {
            c = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return CString(std::move(out));
}

BOOL CString::LoadString(UINT id) {
    const wchar_t* s = ResLoadString(id);
    if (!s)
        return FALSE;
    m_str = s;
    return TRUE;
}
