#include "NativeEdit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

namespace {
bool IsLineEnd(const std::wstring& s, size_t i) {
    return s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n';
}

QString ToDisplay(const std::wstring& s) {
    // Characters below the surrogates (all a receiver sends) are one UTF-16 unit each and are
    // copied as they are; a text with any other goes through Qt's conversion.
    QString out(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsLineEnd(s, i))
            continue;
        const auto c = static_cast<char32_t>(s[i]);
        if (c >= 0xD800) {
            std::wstring text;
            text.reserve(s.size());
            for (size_t k = 0; k < s.size(); ++k)
                if (!IsLineEnd(s, k))
                    text += s[k];
            return QString::fromStdWString(text);
        }
        d[n++] = QChar(static_cast<char16_t>(c));
    }
    out.truncate(n);
    return out;
}

// What a scroll bar shows: its thumb's length and place follow from these alone.
std::array<int, 4> Look(const QScrollBar* bar) {
    return {bar->minimum(), bar->maximum(), bar->pageStep(), bar->sliderPosition()};
}
} // namespace

NativeEdit::NativeEdit(QPlainTextEdit* edit, int id) : NativeWindow(edit, id), m_edit(edit) {
    m_edit->setWordWrapMode(QTextOption::WrapAnywhere);
    QFont f = m_edit->font();
    f.setKerning(false);
    m_edit->setFont(f);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text wraps at the widget's width, so nothing ever lies beyond it sideways. A bar
    // shown as needed came and went as Qt's layout passed through wider states, and each time
    // took the view's last line: the console stopped a line or two short of its caret.
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The program edits the text through its own messages; an undo history would only grow
    // with every console line.
    m_edit->setUndoRedoEnabled(false);
    m_edit->installEventFilter(this);
}

bool NativeEdit::eventFilter(QObject* watched, QEvent* event) {
    // Before the first paint of the shown widget, so that it never shows an old text.
    if (watched == m_edit && event->type() == QEvent::Show && m_syncHeld)
        SyncWidget();
    return NativeWindow::eventFilter(watched, event);
}

int NativeEdit::WrapWidth() const {
    int w = m_edit->width() - 2 * m_edit->frameWidth();
    if (m_edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        w -= m_edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_edit);
    w -= 2 * static_cast<int>(m_edit->document()->documentMargin());
    return w > 1 ? w : 1;
}

void NativeEdit::AddLineStarts(size_t from) const {
    // Wrapping anywhere with kerning off, a display line ends where the next character's
    // advance would pass the width: the widget lays the text out the same way.
    const std::wstring& s = m_text.Str();
    const qreal width = m_cacheWidth;
    m_lineStarts.push_back(static_cast<int>(from));
    qreal x = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (IsLineEnd(s, i)) {
            ++i;
            m_lineStarts.push_back(static_cast<int>(i + 1));
            x = 0;
            continue;
        }
        const qreal w = Advance(s[i]);
        if (x > 0 && x + w > width) {
            m_lineStarts.push_back(static_cast<int>(i));
            x = 0;
        }
        x += w;
    }
}

qreal NativeEdit::Advance(wchar_t c) const {
    const auto code = static_cast<size_t>(static_cast<char32_t>(c));
    if (code < m_asciiAdvances.size() && m_asciiAdvances[code] >= 0)
        return m_asciiAdvances[code];
    auto it = m_advances.find(c);
    if (it != m_advances.end())
        return it->second;
    QFontMetricsF fm(m_edit->font());
    qreal w = fm.horizontalAdvance(QString::fromStdWString(std::wstring(1, c)));
    if (code < m_asciiAdvances.size())
        m_asciiAdvances[code] = w;
    else
        m_advances.emplace(c, w);
    return w;
}

const std::vector<int>& NativeEdit::LineStarts() const {
    const int width = WrapWidth();
    if (width != m_cacheWidth || m_edit->font() != m_cacheFont) {
        m_cacheWidth = width;
        m_cacheFont = m_edit->font();
        m_advances.clear();
        m_asciiAdvances.fill(-1);
        m_startsFrom = 0;
    }
    if (m_startsFrom != std::wstring::npos) {
        const auto kept = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(),
                                           static_cast<int>(m_startsFrom));
        m_lineStarts.erase(kept, m_lineStarts.end());
        AddLineStarts(m_startsFrom);
        m_startsFrom = std::wstring::npos;
    }
    return m_lineStarts;
}

void NativeEdit::TextChangedFrom(size_t at) {
    // The display lines of the lines before the one changed stay as they were.
    const std::wstring& s = m_text.Str();
    const size_t crlf = at < 2 ? std::wstring::npos : s.rfind(L"\r\n", at - 2);
    const size_t lineStart = crlf == std::wstring::npos ? 0 : crlf + 2;
    m_startsFrom = std::min(m_startsFrom, lineStart);
}

void NativeEdit::TopCut(int end) {
    // Display lines cut whole from the top leave the rest wrapped as before (the text wraps
    // anywhere, and a display line is wrapped from its own start).
    const auto valid =
        std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(),
                         m_startsFrom == std::wstring::npos ? std::numeric_limits<int>::max()
                                                            : static_cast<int>(m_startsFrom));
    const auto first = std::lower_bound(m_lineStarts.begin(), valid, end);
    if (first == valid || *first != end) {
        m_startsFrom = 0;
        return;
    }
    m_lineStarts.erase(m_lineStarts.begin(), first);
    for (int& start : m_lineStarts)
        start -= end;
    if (m_startsFrom != std::wstring::npos)
        m_startsFrom -= static_cast<size_t>(end);
}

LRESULT NativeEdit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const int len = m_text.GetLength();
    switch (message) {
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(LineStarts().size());
    case EM_LINEINDEX: {
        const std::vector<int>& starts = LineStarts();
        auto line = static_cast<std::intptr_t>(wParam);
        if (line == -1) {
            for (size_t i = starts.size(); i-- > 0;)
                if (starts[i] <= m_selStart)
                    return starts[i];
            return 0;
        }
        if (line < 0 || static_cast<size_t>(line) >= starts.size())
            return -1;
        return starts[static_cast<size_t>(line)];
    }
    case EM_GETSEL:
        return MAKEWPARAM(static_cast<UINT>(m_selStart), static_cast<UINT>(m_selEnd));
    case EM_SETSEL: {
        auto start = static_cast<std::intptr_t>(wParam);
        auto end = static_cast<std::intptr_t>(lParam);
        if (start == -1) { // -1 removes the selection, leaving the caret where it was
            m_selEnd = m_selStart;
            return 0;
        }
        auto clamp = [len](std::intptr_t v) {
            return static_cast<int>(v < 0 || v > len ? len : v);
        };
        m_selStart = clamp(start);
        m_selEnd = clamp(end);
        if (m_selStart > m_selEnd)
            std::swap(m_selStart, m_selEnd);
        return 0;
    }
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<const wchar_t*>(lParam);
        std::wstring s = m_text.Str();
        std::wstring repl = text ? text : L"";
        s.replace(static_cast<size_t>(m_selStart), static_cast<size_t>(m_selEnd - m_selStart),
                  repl);
        m_text = CString(std::move(s));
        if (m_selStart == 0 && repl.empty())
            TopCut(m_selEnd);
        else
            TextChangedFrom(static_cast<size_t>(m_selStart));
        m_selStart = m_selEnd = m_selStart + static_cast<int>(repl.size());
        ScheduleSync();
        return 0;
    }
    case EM_SCROLLCARET:
        m_scrollToCaret = true;
        ScheduleSync();
        return TRUE;
    default:
        return NativeWindow::Handle(message, wParam, lParam);
    }
}

void NativeEdit::SetText(const CString& text) {
    const std::wstring& was = m_text.Str();
    const std::wstring& now = text.Str();
    const size_t common = static_cast<size_t>(
        std::mismatch(was.begin(),
                      was.begin() + static_cast<std::ptrdiff_t>(std::min(was.size(), now.size())),
                      now.begin())
            .first -
        was.begin());
    m_text = text;
    TextChangedFrom(common);
    m_selStart = m_selEnd = 0;
    ScheduleSync();
}

void NativeEdit::ScheduleSync() {
    // Laying out text nobody sees costs as much as laying out text on screen.
    if (!m_edit->isVisible()) {
        m_syncHeld = true;
        return;
    }
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { SyncWidget(); });
}

// A console's text changes at its ends: lines cut from the top, lines added at the bottom.
// Made as two edits, that costs the layout of the changed lines only, where setting the whole
// text lays out every line again. False when the change has another shape.
bool NativeEdit::ApplyAsEdits(const QString& shown) {
    if (m_edit->document()->revision() != m_shownRevision || m_shown.isEmpty())
        return false;
    const QStringView old(m_shown);
    const QStringView now(shown);
    // The smallest cut from the top after which the old text begins the new one.
    qsizetype cut = -1;
    if (now.startsWith(old)) {
        cut = 0;
    } else if (!now.isEmpty()) {
        const QStringView head = now.left(std::min<qsizetype>(now.size(), 32));
        for (qsizetype at = old.indexOf(head, 1); at >= 0; at = old.indexOf(head, at + 1)) {
            if (now.startsWith(old.mid(at))) {
                cut = at;
                break;
            }
        }
    }
    QTextCursor c(m_edit->document());
    if (cut < 0) {
        // By position: a cursor moved to the end lays out the old text on its way.
        c.setPosition(0);
        c.setPosition(m_edit->document()->characterCount() - 1, QTextCursor::KeepAnchor);
        c.insertText(shown);
        return true;
    }
    c.beginEditBlock();
    if (cut > 0) {
        c.setPosition(0);
        c.setPosition(static_cast<int>(cut), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    const QStringView added = now.mid(old.size() - cut);
    if (!added.isEmpty()) {
        c.setPosition(m_edit->document()->characterCount() - 1);
        c.insertText(added.toString());
    }
    c.endEditBlock();
    return true;
}

void NativeEdit::SyncWidget() {
    m_syncPending = false;
    m_syncHeld = false;
    // A new text moves the scroll bar through states in between (its range shrinks with the
    // lines cut and grows again as the new ones are laid out, its value follows), and each
    // asks for a repaint of the bar and of what lies behind it. The bar is repainted once,
    // after the update, and only when it has changed.
    QScrollBar* bar = m_edit->verticalScrollBar();
    const std::array<int, 4> before = Look(bar);
    const bool barHeld = !bar->testAttribute(Qt::WA_UpdatesDisabled);
    if (barHeld)
        bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    ApplyText();
    if (barHeld) {
        bar->setAttribute(Qt::WA_UpdatesDisabled, false);
        if (Look(bar) != before)
            bar->update();
    }
}

void NativeEdit::ApplyText() {
    QString shown = ToDisplay(m_text.Str());
    if (shown != m_shown || m_edit->document()->revision() != m_shownRevision) {
        if (!ApplyAsEdits(shown))
            m_edit->setPlainText(shown);
        m_shown = shown;
        m_shownRevision = m_edit->document()->revision();
    }
    // Place the caret: display positions drop the '\r' of each "\r\n".
    const std::wstring& s = m_text.Str();
    int crs = 0;
    for (int i = 0; i < m_selStart && static_cast<size_t>(i) < s.size(); ++i)
        if (IsLineEnd(s, static_cast<size_t>(i)))
            ++crs;
    QTextCursor c = m_edit->textCursor();
    c.setPosition(std::min(m_selStart - crs, static_cast<int>(shown.size())));
    m_edit->setTextCursor(c);
    if (m_scrollToCaret) {
        m_scrollToCaret = false;
        m_edit->ensureCursorVisible();
    }
}
