#pragma once
#include "WinTypes.h"

// The stream a document serialises to; Fixora's document stores nothing.
class CArchive {
public:
    explicit CArchive(bool storing) : m_storing(storing) {}
    BOOL IsStoring() const { return m_storing ? TRUE : FALSE; }
    BOOL IsLoading() const { return m_storing ? FALSE : TRUE; }

private:
    bool m_storing;
};
