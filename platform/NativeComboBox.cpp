/*
 * Answers list messages from a QComboBox and reports the user's choices as CBN_SELCHANGE. The last
 * known index is updated by the messages that change the list or its selection, so a choice is
 * compared with what the program set last.
 */
#include "NativeComboBox.h"

#include <QComboBox>

NativeComboBox::NativeComboBox(QComboBox* combo, int id) : NativeWindow(combo, id), m_combo(combo) {
    // Only the user's changes notify, as with the handset's lists; CB_SETCURSEL does not.
    QObject::connect(combo, &QComboBox::activated, this, [this](int index) {
        // Qt emits activated even when the current item is picked again; that is no change of
        // selection.
        if (index == m_lastIndex)
            return;
        // Stored before the notification, because its handler may send CB_SETCURSEL, whose index
        // must not be overwritten afterwards.
        m_lastIndex = index;
        Notify(CBN_SELCHANGE);
    });
}

LRESULT NativeComboBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = static_cast<int>(wParam);
    switch (message) {
    case CB_ADDSTRING: {
        auto* text = reinterpret_cast<const wchar_t*>(lParam);
        m_combo->addItem(QString::fromWCharArray(text ? text : L""));
        if (m_combo->count() == 1)
            m_combo->setCurrentIndex(-1); // a new list has no selection until one is set
        m_lastIndex = m_combo->currentIndex();
        return m_combo->count() - 1;
    }
    case CB_GETCOUNT:
        return m_combo->count();
    case CB_GETCURSEL:
        return m_combo->currentIndex() < 0 ? CB_ERR : m_combo->currentIndex();
    case CB_SETCURSEL:
        // An index of -1 is the way to clear the selection, and it returns CB_ERR although it
        // worked. An index past the end clears it too.
        if (index < 0 || index >= m_combo->count()) {
            m_combo->setCurrentIndex(-1);
            m_lastIndex = -1;
            return CB_ERR;
        }
        m_combo->setCurrentIndex(index);
        m_lastIndex = index;
        return index;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= m_combo->count())
            return CB_ERR;
        // Counts wchar_t units without the terminator.
        return static_cast<LRESULT>(m_combo->itemText(index).toStdWString().size());
    case CB_GETLBTEXT: {
        if (index < 0 || index >= m_combo->count() || !lParam)
            return CB_ERR;
        std::wstring t = m_combo->itemText(index).toStdWString();
        auto* buf = reinterpret_cast<wchar_t*>(lParam);
        // Copy adds no terminator, and the buffer's size is unknown here: the caller must provide
        // the length plus one, so 7 units for a text of 6.
        t.copy(buf, t.size());
        buf[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case CB_RESETCONTENT:
        m_combo->clear();
        m_lastIndex = -1;
        return 0;
    default:
        return NativeWindow::Handle(message, wParam, lParam);
    }
}
