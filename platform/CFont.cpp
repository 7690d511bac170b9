/*
 * Owns one font handle from creation to deletion.
 */
#include "CFont.h"

CFont::~CFont() {
    DeleteObject();
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    if (m_hObject || !font)
        return FALSE;
    m_hObject = ::CreateFontIndirect(font);
    return m_hObject != nullptr;
}

int CFont::GetLogFont(LOGFONT* font) const {
    return m_hObject ? ::GetObject(m_hObject, sizeof(LOGFONT), font) : 0;
}

BOOL CFont::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    const BOOL deleted = ::DeleteObject(m_hObject);
    // A failed delete keeps the handle, so the object still counts as full and CreateFontIndirect
    // keeps refusing.
    if (deleted)
        m_hObject = nullptr;
    return deleted;
}
