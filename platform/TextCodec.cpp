#include "TextCodec.h"

size_t TextCodec::MbsToWcs(wchar_t* dst, const char* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i] != '\0'; ++i)
        dst[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
    if (i < n)
        dst[i] = L'\0';
    return i;
}

void TextCodec::Widen(wchar_t* dst, const char* src, size_t n) {
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
}

void TextCodec::Assign(CString& text, const char* src, size_t n) {
    // Empty keeps the storage, so a text rewritten with a value of similar length (every
    // sentence, once a second) costs no allocation.
    text.Empty();
    constexpr size_t kChunk = 256;
    wchar_t buffer[kChunk];
    while (n > 0) {
        size_t part = n < kChunk ? n : kChunk;
        Widen(buffer, src, part);
        text.Append(buffer, static_cast<int>(part));
        src += part;
        n -= part;
    }
}

CString TextCodec::ToCString(const char* src, size_t n) {
    CString text;
    Assign(text, src, n);
    return text;
}
