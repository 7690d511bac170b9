/*
 * Drives a combo box by sending messages to its window and turning the replies into ints or text.
 */
#pragma once
#include "CWnd.h"

#include <vector>

class CComboBox : public CWnd {
public:
    int AddString(LPCTSTR text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int GetCurSel() const { return static_cast<int>(Self()->SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    int GetCount() const { return static_cast<int>(Self()->SendMessage(CB_GETCOUNT)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    void GetLBText(int index, CString& text) const {
        /* Emptied first, so that a failed lookup leaves no old text behind. */
        text.Empty();
        auto len = Self()->SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
        if (len < 0 || !GetSafeHwnd())
            return;
        /* One element more than the length, for the terminating zero: a 5-character item gets 6. */
        std::vector<wchar_t> buf(static_cast<size_t>(len) + 1, 0);
        if (Self()->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(buf.data())) >= 0)
            text = buf.data();
    }

private:
    /* Lets the const getters call SendMessage, which is not const. */
    CComboBox* Self() const { return const_cast<CComboBox*>(this); }
};
