#pragma once
// Builds one display text from received field bytes (Latin-1) and the parser's own wide
// texts in a fixed buffer, then stores it in a page's text without a temporary string.
// Nothing is written past the buffer: what does not fit is left off (the longest text the
// parser builds, two 1023-character fields and a number, fits).
#include "nmea/FixedDecimal.h"

#include "platform/CString.h"
#include "platform/TextCodec.h"

#include <string_view>

class TextBuilder {
public:
    static constexpr size_t kCapacity = 4096;

    // Declared so that TextBuilder() leaves the buffer uninitialised instead of clearing it.
    TextBuilder() {}

    // Received bytes, each as the character of the same value.
    TextBuilder& Add(std::string_view bytes) {
        size_t n = Room(bytes.size());
        TextCodec::Widen(m_text + m_nLength, bytes.data(), n);
        m_nLength += n;
        return *this;
    }
    TextBuilder& Add(std::wstring_view text) {
        size_t n = Room(text.size());
        text.copy(m_text + m_nLength, n);
        m_nLength += n;
        return *this;
    }
    // A number as "%02.02f" formats it.
    TextBuilder& AddTwoDecimals(double value) {
        char digits[FixedDecimal::kMaxLength];
        size_t n = FixedDecimal::FormatTwoDecimals(value, digits);
        return Add(std::string_view(digits, n));
    }
    // Leaves the text untouched when it already holds the same characters.
    void AssignTo(CString& text) const {
        if (text.Str().compare(0, std::wstring::npos, m_text, m_nLength) == 0)
            return;
        text.Empty();
        text.Append(m_text, static_cast<int>(m_nLength));
    }

private:
    size_t Room(size_t wanted) const {
        size_t left = kCapacity - m_nLength;
        return wanted < left ? wanted : left;
    }

    wchar_t m_text[kCapacity];
    size_t m_nLength = 0;
};
