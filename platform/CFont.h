#pragma once
// A font object as the class library has it: made from a description, selected into a device
// context like a pen or a brush, and deleted with the object.
#include "GdiApi.h"

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    ~CFont();

    // Makes the font; FALSE for a missing description or an object that holds a font already.
    BOOL CreateFontIndirect(const LOGFONT* font);
    // Copies the font's description; returns the bytes written, 0 when the object holds none.
    int GetLogFont(LOGFONT* font) const;
    BOOL DeleteObject();
    HFONT GetSafeHandle() const { return m_hObject; }
    operator HFONT() const { return m_hObject; }

    HFONT m_hObject = nullptr;
};
