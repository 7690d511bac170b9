/*
 * Lets a Qt button be driven by window messages: clicks go out as BN_CLICKED, and the check state
 * is read and set through Handle. The caption is kept as given, apart from the wrapped form the
 * widget may show.
 */
#include "NativeButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>

NativeButton::NativeButton(QAbstractButton* button, int id, bool multiline)
    : NativeWindow(button, id), m_button(button), m_multiline(multiline) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { Notify(BN_CLICKED); });
}

LRESULT NativeButton::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK:
        return m_button->isCheckable() && m_button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // A plain push button ignores the message, and any value other than BST_CHECKED clears the
        // mark. setChecked does not emit clicked, so no BN_CLICKED follows.
        if (m_button->isCheckable())
            m_button->setChecked(wParam == BST_CHECKED);
        return 0;
    default:
        return NativeWindow::Handle(message, wParam, lParam);
    }
}

void NativeButton::SetText(const CString& text) {
    m_text = text;
    QString t = QString::fromStdWString(text.Str());
    if (m_multiline) {
        // Break at blanks so that the caption fits beside the box, as a multi-line check box does.
        QFontMetrics fm(m_button->font());
        int indicator = m_button->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        m_button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        // Uses the width and font of this moment, so both must be set before the caption.
        int avail = m_button->width() - indicator;
        QStringList words = t.split(QLatin1Char(' '));
        QString out, line;
        for (const QString& w : words) {
            QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
            // With 100 pixels free, a blank of 5 and words of 60, 50 and 30, the second word would
            // reach 115 and starts a new line; the third fits at 85. A word too wide by itself
            // stays whole on its line.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > avail) {
                out += line + QLatin1Char('\n');
                line = w;
            } else {
                line = candidate;
            }
        }
        t = out + line;
    }
    m_button->setText(t);
}

CString NativeButton::Text() const {
    return m_text;
}
