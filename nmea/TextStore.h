#pragma once
// Stores received field bytes in a display text, each byte as the character of the same
// value. Most texts come again unchanged from one second to the next: a comparison is cheaper
// than a rewrite.
#include "platform/CString.h"
#include "platform/TextCodec.h"

#include <string_view>

class TextStore {
public:
    static bool SameText(std::string_view bytes, const CString& text) {
        if (static_cast<size_t>(text.GetLength()) != bytes.size())
            return false;
        const wchar_t* w = text.GetString();
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (w[i] != static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])))
                return false;
        }
        return true;
    }

    static void Store(CString& text, std::string_view bytes) {
        if (!SameText(bytes, text))
            TextCodec::Assign(text, bytes.data(), bytes.size());
    }

    static void Store(CString& text, const wchar_t* fixed) {
        if (text != fixed)
            text = fixed;
    }
};
