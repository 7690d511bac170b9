/*
 * Drives an edit control purely through window messages, keeping no state of its own.
 */
#pragma once
#include "CWnd.h"

class CEdit : public CWnd {
public:
    void SetSel(int start, int end) {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
    /* The pointer itself travels as the LPARAM, so text must stay valid until SendMessage returns. */
    void ReplaceSel(LPCTSTR text) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
    int GetLineCount() const {
        return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT));
    }
    int LineIndex(int line) const {
        return static_cast<int>(
            const_cast<CEdit*>(this)->SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)));
    }
};
