#pragma once
// Multi-line edit control. The text is kept as the program sees it (lines ended by "\r\n",
// character indexes counting both bytes) and shown in a QPlainTextEdit; display lines are the
// wrapped pieces of each line at the control's width. The widget is brought up to date once
// per turn of the message loop, so a batch of edits costs one repaint, and not at all while it
// is hidden (a console on a page behind another): it catches up when it is shown, or when its
// widget's text is asked for (SyncWidget), and the program's view of the text never waits.
#include "NativeWindow.h"

#include <QFont>
#include <QString>
#include <QtGlobal>

#include <array>
#include <unordered_map>
#include <vector>

class QPlainTextEdit;

class NativeEdit : public NativeWindow {
public:
    NativeEdit(QPlainTextEdit* edit, int id);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetText(const CString& text) override;
    CString Text() const override { return m_text; }

    // Character index (into Text()) of the start of every display line.
    std::vector<int> DisplayLineStarts() const { return LineStarts(); }
    // Brings the widget in line with the text now (the layer does this by itself later).
    void SyncWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScheduleSync();
    void ApplyText();
    bool ApplyAsEdits(const QString& shown);
    int WrapWidth() const;
    const std::vector<int>& LineStarts() const;
    void AddLineStarts(size_t from) const;
    // The text has changed from index at on; its display lines are found again from there.
    void TextChangedFrom(size_t at);
    // The text before index end, the start of a display line, has been cut away.
    void TopCut(int end);
    qreal Advance(wchar_t c) const;

    QPlainTextEdit* m_edit;
    CString m_text;
    int m_selStart = 0;
    int m_selEnd = 0;
    // What the widget was last given, and the document's revision just after: a widget that
    // nobody else has touched since can be brought up to date by edits at its ends.
    QString m_shown;
    int m_shownRevision = -1;
    bool m_syncPending = false;
    bool m_syncHeld = false; // changes wait for the widget to be shown
    bool m_scrollToCaret = false;
    // The start of every display line of m_text at the width and font below, found again from
    // index m_startsFrom on (npos: all found) when next asked for.
    mutable std::vector<int> m_lineStarts;
    mutable size_t m_startsFrom = 0;
    mutable int m_cacheWidth = -1;
    mutable QFont m_cacheFont;
    mutable std::array<qreal, 128> m_asciiAdvances{};
    mutable std::unordered_map<wchar_t, qreal> m_advances;
};
