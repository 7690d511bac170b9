/*
 * Parses JSON by recursive descent into a tree of JsonValue. One position, i, moves forward
 * through the text: Value looks at the first character and hands over to the reader for that kind,
 * and Object and Array call Value again for what they hold. A reader that succeeds leaves i just
 * past what it took; one that fails makes its callers fail too, so the position is not restored.
 * Once parsed, members are looked up by key with operator[].
 */
#include "tools/cli/JsonValue.h"

#include "tools/cli/Utf8Sequence.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// Holds a reference to the text, so the text must outlive the Reader. The position starts at 0 and
// is not reset, so one Reader reads one document.
class Reader {
public:
    explicit Reader(const std::string& text) : s(text) {}

    // The value must reach the end of the text, trailing white space aside: "1 2" fails because i
    // stops at the 2.
    bool Document(JsonValue& v) {
        Space();
        if (!Value(v))
            return false;
        Space();
        return i == s.size();
    }

private:
    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    bool Literal(const char* word) {
        for (const char* p = word; *p; ++p, ++i) {
            if (i >= s.size() || s[i] != *p)
                return false;
        }
        return true;
    }
    // The depth limit keeps hostile or broken nesting from exhausting the stack. Scalars count as
    // a level too: 64 nested arrays pass when the innermost is empty, but a number inside it would
    // be level 65 and fails. An early false leaves depth raised, which does not matter because the
    // whole parse ends with it.
    bool Value(JsonValue& v) {
        if (i >= s.size() || ++depth > 64)
            return false;
        bool ok = false;
        char c = s[i];
        if (c == '{') {
            ok = Object(v);
        } else if (c == '[') {
            ok = Array(v);
        } else if (c == '"') {
            v.type = JsonValue::Type::String;
            ok = String(v.string);
        } else if (c == 't' || c == 'f') {
            v.type = JsonValue::Type::Bool;
            v.boolean = c == 't';
            ok = Literal(c == 't' ? "true" : "false");
        } else if (c == 'n') {
            // Sets no type: v comes in fresh from Parse, Object or Array and is Null already.
            ok = Literal("null");
        } else {
            ok = Number(v);
        }
        --depth;
        return ok;
    }
    bool Object(JsonValue& v) {
        v.type = JsonValue::Type::Object;
        ++i;
        Space();
        // The closing brace is accepted without a member only here. After a comma the loop wants
        // another key, so {"a":1,} fails.
        if (i < s.size() && s[i] == '}')
            return ++i, true;
        for (;;) {
            Space();
            std::string key;
            if (i >= s.size() || s[i] != '"' || !String(key))
                return false;
            Space();
            if (i >= s.size() || s[i++] != ':')
                return false;
            Space();
            JsonValue member;
            if (!Value(member))
                return false;
            // A repeated key is appended, not merged; operator[] then finds the first one, while
            // Keys lists both.
            v.members.emplace_back(key, std::move(member));
            Space();
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            return i < s.size() && s[i++] == '}';
        }
    }
    bool Array(JsonValue& v) {
        v.type = JsonValue::Type::Array;
        ++i;
        Space();
        if (i < s.size() && s[i] == ']')
            return ++i, true;
        for (;;) {
            Space();
            JsonValue item;
            if (!Value(item))
                return false;
            v.items.push_back(std::move(item));
            Space();
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            return i < s.size() && s[i++] == ']';
        }
    }
    bool Number(JsonValue& v) {
        size_t start = i;
        if (i < s.size() && s[i] == '-')
            ++i;
        if (i >= s.size() || !isdigit(static_cast<unsigned char>(s[i])))
            return false;
        // Nothing but a fraction or exponent may follow a leading zero. For 012 the number ends
        // after the 0, and the caller fails on the 1 it finds there.
        if (s[i] == '0')
            ++i;
        else
            Digits();
        // A fraction and an exponent, each with at least one digit, as JSON has them.
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (!Digits())
                return false;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            if (!Digits())
                return false;
        }
        v.type = JsonValue::Type::Number;
        // Read as C reads it in any locale: the point is always '.'.
        std::from_chars(s.data() + start, s.data() + i, v.number);
        return true;
    }
    // One or more digits; false for none.
    bool Digits() {
        const size_t start = i;
        while (i < s.size() && isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        return i > start;
    }
    // Appends code point c as UTF-8. Three bytes are enough, since c comes from four hex digits
    // and is at most 0xFFFF. U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    static void Put(std::string& out, unsigned long c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bool String(std::string& out) {
        ++i; // opening quote
        while (i < s.size()) {
            auto c = static_cast<unsigned char>(s[i]);
            if (c == '"')
                return ++i, true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++i >= s.size())
                    return false;
                char e = s[i++];
                // The two strings run in parallel: the letter at position k of the first stands
                // for the character at position k of the second, so both must change together.
                const char* simple = "\"\\/bfnrt";
                const char* mapped = "\"\\/\b\f\n\r\t";
                bool found = false;
                for (int k = 0; simple[k]; ++k) {
                    if (e == simple[k]) {
                        out += mapped[k];
                        found = true;
                    }
                }
                if (found)
                    continue;
                // The length check here covers the four reads of s[i++] below. Each digit shifts
                // the earlier ones up by four bits, so 00e9 gives 0xE9.
                if (e != 'u' || i + 4 > s.size())
                    return false;
                unsigned long code = 0;
                for (int k = 0; k < 4; ++k) {
                    char h = s[i++];
                    code <<= 4;
                    if (h >= '0' && h <= '9')
                        code |= static_cast<unsigned long>(h - '0');
                    else if (h >= 'a' && h <= 'f')
                        code |= static_cast<unsigned long>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F')
                        code |= static_cast<unsigned long>(h - 'A' + 10);
                    else
                        return false;
                }
                if (code >= 0xD800 && code <= 0xDFFF)
                    return false; // fixora-decode never writes surrogates
                Put(out, code);
                continue;
            }
            // UTF-8 in its shortest form, no surrogates: the sequence reader the writers share.
            char32_t code = 0;
            const size_t length = Utf8Sequence::Read(std::string_view(s).substr(i), code);
            if (length == 0)
                return false;
            out.append(s, i, length);
            i += length;
        }
        // The text ended before the closing quote.
        return false;
    }

    const std::string& s;
    size_t i = 0;
    int depth = 0;
};

} // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Clears value first, so nothing from an earlier parse remains. After a failure it may hold the
// part read so far, so look at the result before using it.
bool JsonValue::Parse(const std::string& text, JsonValue& value) {
    value = JsonValue();
    return Reader(text).Document(value);
}

// Searches in order, so the first of two equal keys wins. A missing key gives a shared Null value
// with no members, which lets lookups be chained: v["a"]["b"] is Null when "a" is missing. A found
// member is returned by reference into this object and lasts only as long as its members stay
// unchanged.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    static const JsonValue kNull;
    for (const auto& [name, member] : members) {
        if (name == key)
            return member;
    }
    return kNull;
}

// In the order of the text, repeated keys included; empty for a value that is not an object.
std::vector<std::string> JsonValue::Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : members)
        keys.push_back(member.first);
    return keys;
}
