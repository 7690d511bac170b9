/*
 * Declares the window wrapper for a Qt button, which holds its own copy of the caption so that
 * Text returns it without inserted line breaks.
 */
#pragma once
// Push buttons and check boxes.
#include "NativeWindow.h"

class QAbstractButton;

class NativeButton : public NativeWindow {
public:
    NativeButton(QAbstractButton* button, int id, bool multiline);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetText(const CString& text) override;
    CString Text() const override;

private:
    QAbstractButton* m_button;
    bool m_multiline;
    CString m_text;
};
