/*
 * Reads the text by recursive descent with one shared cursor, m_at: a reader starts at the cursor,
 * moves it past what it takes, and its first false ends the whole check. Strings and numbers are
 * collected on the way, so after a failed check they hold just what was read before the failure.
 * The text is viewed, not copied, and must stay alive during Check.
 */
#include "fuzz/JsonChecker.h"

namespace {
// Bounds the recursion of Value. The outermost value has depth 0, so 33 nested arrays pass when
// the innermost is empty, and a value inside that one fails.
constexpr int kMaxDepth = 32;
}

bool JsonChecker::Check(std::string_view text) {
    m_text = text;
    m_at = 0;
    strings.clear();
    numbers.clear();
    Space();
    if (!Value(0))
        return false;
    Space();
    return !More();
}

void JsonChecker::Space() {
    while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
        ++m_at;
}

bool JsonChecker::Literal(std::string_view word) {
    // Near the end of the text substr gives a shorter piece, so a cut-off word compares unequal.
    // The cursor stays put on a mismatch. What follows the word is left to the caller: "truex"
    // fails there.
    if (m_text.substr(m_at, word.size()) != word)
        return false;
    m_at += word.size();
    return true;
}

bool JsonChecker::Value(int depth) {
    if (!More() || depth > kMaxDepth)
        return false;
    const char open = static_cast<char>(Peek());
    if (open == '{' || open == '[') {
        const char close = open == '{' ? '}' : ']';
        ++m_at;
        Space();
        // An empty container is accepted only here. Inside the loop a key or value must come
        // first, so the trailing comma in "[1,]" fails.
        if (More() && Peek() == close)
            return ++m_at, true;
        for (;;) {
            Space();
            if (open == '{') {
                if (!More() || Peek() != '"' || !String())
                    return false;
                Space();
                if (!More() || Peek() != ':')
                    return false;
                ++m_at;
                Space();
            }
            if (!Value(depth + 1))
                return false;
            Space();
            if (!More())
                return false;
            const char next = static_cast<char>(m_text[m_at++]);
            if (next == close)
                return true;
            if (next != ',')
                return false;
        }
    }
    if (open == '"')
        return String();
    if (open == 't')
        return Literal("true");
    if (open == 'f')
        return Literal("false");
    if (open == 'n')
        return Literal("null");
    return Number();
}

bool JsonChecker::Number() {
    const size_t first = m_at;
    auto digits = [&] {
        size_t from = m_at;
        while (More() && Peek() >= '0' && Peek() <= '9')
            ++m_at;
        return m_at - from;
    };
    if (More() && Peek() == '-')
        ++m_at;
    // A leading zero stands alone: "012" is taken as the number 0, and the caller then fails on
    // the '1'.
    if (More() && Peek() == '0')
        ++m_at;
    else if (digits() == 0)
        return false;
    if (More() && Peek() == '.') {
        ++m_at;
        if (digits() == 0)
            return false;
    }
    if (More() && (Peek() == 'e' || Peek() == 'E')) {
        ++m_at;
        if (More() && (Peek() == '+' || Peek() == '-'))
            ++m_at;
        if (digits() == 0)
            return false;
    }
    numbers.emplace_back(m_text.substr(first, m_at - first));
    return true;
}

bool JsonChecker::Hex4(char32_t& c) {
    c = 0;
    for (int k = 0; k < 4; ++k) {
        if (!More())
            return false;
        const unsigned char h = Peek();
        ++m_at;
        c <<= 4;
        if (h >= '0' && h <= '9')
            c |= h - '0';
        else if (h >= 'a' && h <= 'f')
            c |= h - 'a' + 10;
        else if (h >= 'A' && h <= 'F')
            c |= h - 'A' + 10;
        else
            return false;
    }
    return true;
}

bool JsonChecker::Utf8(char32_t& c) {
    const unsigned char lead = Peek();
    int follow;
    char32_t min;
    if (lead < 0x80)
        return c = lead, ++m_at, true;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values past the
    // Unicode range; bytes 0x80 to 0xBF cannot lead.
    if (lead >= 0xC2 && lead <= 0xDF)
        follow = 1, min = 0x80, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        follow = 2, min = 0x800, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        follow = 3, min = 0x10000, c = lead & 0x07;
    else
        return false;
    ++m_at;
    for (int k = 0; k < follow; ++k) {
        if (!More() || (Peek() & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (Peek() & 0x3F);
        ++m_at;
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below its
    // minimum of 0x800, and ED A0 80 to the surrogate 0xD800.
    return c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Callers have already seen the quote at the cursor. The string is stored only once its closing
// quote is reached.
bool JsonChecker::String() {
    ++m_at; // the opening quote
    std::u32string s;
    for (;;) {
        if (!More())
            return false;
        const unsigned char b = Peek();
        if (b == '"') {
            ++m_at;
            strings.push_back(std::move(s));
            return true;
        }
        if (b < 0x20)
            return false;
        if (b != '\\') {
            char32_t c;
            if (!Utf8(c))
                return false;
            s += c;
            continue;
        }
        ++m_at;
        if (!More())
            return false;
        const char e = static_cast<char>(m_text[m_at++]);
        switch (e) {
        case '"':
        case '\\':
        case '/':
            s += static_cast<char32_t>(e);
            break;
        case 'b':
            s += U'\b';
            break;
        case 'f':
            s += U'\f';
            break;
        case 'n':
            s += U'\n';
            break;
        case 'r':
            s += U'\r';
            break;
        case 't':
            s += U'\t';
            break;
        case 'u': {
            char32_t c;
            if (!Hex4(c))
                return false;
            if (c >= 0xD800 && c <= 0xDBFF) {
                char32_t low;
                // A high surrogate needs its low half escaped directly after it. The order of the
                // tests matters, as low has no value until Hex4 succeeds.
                if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                // For D83D and DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return false;
            }
            s += c;
            break;
        }
        default:
            return false;
        }
    }
}
