#pragma once
// Static texts, group boxes and pictures.
#include "NativeWindow.h"

class QLabel;
class QGroupBox;

class NativeStatic : public NativeWindow {
public:
    NativeStatic(QLabel* label, int id);
    NativeStatic(QGroupBox* box, int id);
    void SetText(const CString& text) override;
    CString Text() const override;

private:
    QLabel* m_label = nullptr;
    QGroupBox* m_box = nullptr;
};
