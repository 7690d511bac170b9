#pragma once
// Received bytes as display text. The receiver speaks 8-bit text; each byte becomes the wide
// character of the same value (Latin-1, U+0000 to U+00FF), so that nothing received is lost
// or mangled on its way to the screen, whatever the user's locale, and positions in the text
// are positions in the bytes.
#include "CString.h"

#include <cstddef>

class TextCodec {
public:
    // The handset's mbstowcs over Latin-1: converts src up to its first zero byte, writing at
    // most n wide characters (a terminating zero included when it fits); returns the number of
    // characters written without the terminator.
    static size_t MbsToWcs(wchar_t* dst, const char* src, size_t n);
    // Exactly n bytes (zero bytes included) to wide characters, one for one.
    static void Widen(wchar_t* dst, const char* src, size_t n);
    // Replaces text with the n bytes at src, reusing its storage where it can.
    static void Assign(CString& text, const char* src, size_t n);
    static CString ToCString(const char* src, size_t n);
};
