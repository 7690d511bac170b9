/*
 * Cleans text in two steps: Valid decodes it sequence by sequence and replaces what is broken or
 * forbidden, then Escaped turns markup characters of that result into entities.
 */
#include "tools/cli/MarkupText.h"

#include "tools/cli/Utf8Sequence.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool Forbidden(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c < 0xA0);
}

} // namespace

std::string MarkupText::Valid(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const size_t length = Utf8Sequence::Read(text, c);
        if (length == 0 || Forbidden(c))
            out += kReplacement;
        else
            out.append(text.substr(0, length));
        // An invalid byte is skipped alone, so a good character right after it survives.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

std::string MarkupText::Escaped(std::string_view text) {
    const std::string valid = Valid(text);
    std::string out;
    out.reserve(valid.size());
    // Going byte by byte is enough: bytes of a longer UTF-8 sequence are 0x80 or above and match
    // no case.
    for (const char c : valid) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
