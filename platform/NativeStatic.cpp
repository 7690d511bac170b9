/*
 * Text goes to and comes from whichever Qt widget the constructor was given; no copy is kept here.
 */
#include "NativeStatic.h"

#include "GroupBoxWidget.h"
#include <QLabel>

NativeStatic::NativeStatic(QLabel* label, int id) : NativeWindow(label, id), m_label(label) {}

NativeStatic::NativeStatic(GroupBoxWidget* box, int id) : NativeWindow(box, id), m_box(box) {}

void NativeStatic::SetText(const CString& text) {
    QString t = QString::fromStdWString(text.Str());
    if (m_label)
        m_label->setText(t);
    else if (m_box)
        m_box->setTitle(t);
}

CString NativeStatic::Text() const {
    if (m_label)
        return CString(m_label->text().toStdWString());
    if (m_box)
        return CString(m_box->title().toStdWString());
    // With neither widget the text reads as empty, and SetText drops what it is given.
    return CString();
}
