/*
 * Puts a label's text or a group box's title behind NativeWindow's text calls.
 */
#pragma once
// Static texts, group boxes and pictures.
#include "NativeWindow.h"

class QLabel;
class GroupBoxWidget;

class NativeStatic : public NativeWindow {
public:
    NativeStatic(QLabel* label, int id);
    NativeStatic(GroupBoxWidget* box, int id);
    void SetText(const CString& text) override;
    CString Text() const override;

private:
    // Each constructor sets one; the other stays null.
    QLabel* m_label = nullptr;
    GroupBoxWidget* m_box = nullptr;
};
