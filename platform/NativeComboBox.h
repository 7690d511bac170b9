#pragma once
// Drop-down lists: unsorted, so an item's index is its place in the order of insertion.
#include "NativeWindow.h"

class QComboBox;

class NativeComboBox : public NativeWindow {
public:
    NativeComboBox(QComboBox* combo, int id);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    QComboBox* m_combo;
    int m_lastIndex = -1;
};
