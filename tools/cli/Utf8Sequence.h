#pragma once
// Reads one UTF-8 sequence in its shortest form: what a file name or a text meant as UTF-8
// holds. Overlong forms, surrogates, code points past U+10FFFF and sequences cut short are
// no sequence, so that whoever passes text on can replace each such byte instead of passing
// bytes a strict reader refuses.
#include <cstddef>
#include <string_view>

class Utf8Sequence {
public:
    // The length (1 to 4) of the sequence text starts with, its code point in c; 0 when the
    // first byte starts none (text empty included).
    static size_t Read(std::string_view text, char32_t& c);
};
