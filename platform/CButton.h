/*
 * Reads and sets a button's check state by sending messages to its window.
 */
#pragma once
#include "CWnd.h"

class CButton : public CWnd {
public:
    int GetCheck() const {
        return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
    }
    void SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }
};
