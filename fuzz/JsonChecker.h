#pragma once
// A strict reader of JSON text, kept apart from the writer it checks: one value, valid
// UTF-8 throughout (no overlong forms, no surrogates, nothing past U+10FFFF), no raw
// control characters in strings. Strings come back as Unicode code points, in document order.
#include <string>
#include <string_view>
#include <vector>

class JsonChecker {
public:
    // True when text is exactly one JSON value with surrounding white space.
    bool Check(std::string_view text);

    // Every string of the document (keys included), decoded.
    std::vector<std::u32string> strings;
    // Every number of the document, as written.
    std::vector<std::string> numbers;

private:
    bool Value(int depth);
    bool String();
    bool Number();
    bool Literal(std::string_view word);
    bool Utf8(char32_t& c);
    bool Hex4(char32_t& c);
    void Space();
    bool More() const { return m_at < m_text.size(); }
    unsigned char Peek() const { return static_cast<unsigned char>(m_text[m_at]); }

    std::string_view m_text;
    size_t m_at = 0;
};
