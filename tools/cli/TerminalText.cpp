/*
 * Takes the text one UTF-8 sequence at a time from Utf8Sequence::Read, so that a character of
 * several bytes is judged whole, then copied or escaped.
 */
#include "tools/cli/TerminalText.h"

#include "tools/cli/Utf8Sequence.h"

std::string TerminalText::Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text.front());
        char32_t c = 0;
        const size_t length = Utf8Sequence::Read(text, c);
        // Doubled, so that a backslash and an n in the text cannot pass for an escaped line feed.
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (length == 0 || b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else if (c >= 0x80 && c <= 0x9F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out.append(text.substr(0, length));
        }
        // A byte that starts no sequence is passed alone, and reading resumes at the next one.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}
