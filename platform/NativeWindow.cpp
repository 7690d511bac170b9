#include "NativeWindow.h"

#include "PendingPaints.h"

#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
std::unordered_set<const NativeWindow*>& Live() {
    static std::unordered_set<const NativeWindow*> live;
    return live;
}
// Each widget's window, looked up on every control a page's data exchange touches and every
// window a paint visits: a dynamic property's lookup by name cost more than the rest of it.
std::unordered_map<const QWidget*, NativeWindow*>& Owners() {
    static std::unordered_map<const QWidget*, NativeWindow*> owners;
    return owners;
}
} // namespace

bool NativeWindow::IsAlive(const NativeWindow* h) {
    return h && Live().count(h) != 0;
}

NativeWindow::NativeWindow(QWidget* widget, int id)
    : QObject(widget), m_widget(widget), m_widgetKey(widget), m_id(id) {
    Owners()[widget] = this;
    Live().insert(this);
}

NativeWindow::~NativeWindow() {
    Live().erase(this);
    PendingPaints::Forget(this);
    if (m_owner)
        m_owner->m_hWnd.store(nullptr);
    if (m_wrapper)
        m_wrapper->m_hWnd.store(nullptr);
    // Keyed by the widget as it was: this window lives as its child, so the widget, even
    // half destroyed, is not yet freed for another to take its address.
    auto owner = Owners().find(m_widgetKey);
    if (owner != Owners().end() && owner->second == this)
        Owners().erase(owner);
}

NativeWindow* NativeWindow::FromWidget(const QWidget* w) {
    if (!w)
        return nullptr;
    auto owner = Owners().find(w);
    return owner == Owners().end() ? nullptr : owner->second;
}

NativeWindow* NativeWindow::ParentWindow() const {
    for (QWidget* p = m_widget ? m_widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (NativeWindow* n = FromWidget(p))
            return n;
    return nullptr;
}

NativeWindow* NativeWindow::FindChild(int id) const {
    if (!m_widget)
        return nullptr;
    // A page's data exchange looks its controls up on every console line: the last child found
    // for an id is tried first, while it is still this window's child with that id.
    auto cached = m_childById.find(id);
    if (cached != m_childById.end()) {
        const QWidget* w = cached->second.data();
        NativeWindow* n = w && w->parentWidget() == m_widget ? FromWidget(w) : nullptr;
        if (n && n->m_id == id)
            return n;
        m_childById.erase(cached);
    }
    for (QWidget* w : m_widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        NativeWindow* n = FromWidget(w);
        if (n && n->m_id == id) {
            m_childById[id] = w;
            return n;
        }
    }
    return nullptr;
}

CWnd* NativeWindow::Wrapper() {
    if (m_owner)
        return m_owner;
    if (!m_wrapper) {
        m_wrapper = std::make_unique<CWnd>();
        m_wrapper->m_hWnd.store(this);
    }
    return m_wrapper.get();
}

LRESULT NativeWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        SetText(CString(reinterpret_cast<const wchar_t*>(lParam)));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return Text().GetLength();
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<wchar_t*>(lParam);
        int max = static_cast<int>(wParam);
        if (!buf || max <= 0)
            return 0;
        CString t = Text();
        int n = t.GetLength() < max - 1 ? t.GetLength() : max - 1;
        for (int i = 0; i < n; ++i)
            buf[i] = t[i];
        buf[n] = 0;
        return n;
    }
    default:
        return 0;
    }
}

void NativeWindow::SetText(const CString& text) {
    if (m_widget)
        m_widget->setWindowTitle(QString::fromStdWString(text.Str()));
}

CString NativeWindow::Text() const {
    return m_widget ? CString(m_widget->windowTitle().toStdWString()) : CString();
}

LRESULT NativeWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_owner)
        return m_owner->WindowProc(message, wParam, lParam);
    return Handle(message, wParam, lParam);
}

void NativeWindow::Notify(UINT code) {
    NativeWindow* parent = ParentWindow();
    if (!parent)
        return;
    QPointer<QWidget> self = m_widget;
    parent->Send(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(m_id), code),
                 reinterpret_cast<LPARAM>(this));
    (void)self;
}

void NativeWindow::SetTimer(UINT_PTR id, UINT elapse) {
    QTimer*& t = m_timers[id];
    if (!t) {
        t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this, id] { Send(WM_TIMER, id, 0); });
    }
    t->start(static_cast<int>(elapse));
}

bool NativeWindow::KillTimer(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
    return true;
}

void NativeWindow::SchedulePaint() {
    if (m_paintTimer && m_paintTimer->isActive())
        return; // the frame's paint is already due
    if (m_widget) {
        const QScreen* screen = m_widget->screen();
        m_paintPacer.SetFrame(UpdatePacer::FrameAt(screen ? screen->refreshRate() : 0));
    }
    const int wait = m_paintPacer.WaitBeforeUpdate();
    if (wait == 0) {
        PaintPending();
        return;
    }
    StartPaintTimer(wait);
}

bool NativeWindow::PaintDue() const {
    return m_paintTimer && m_paintTimer->isActive();
}

void NativeWindow::StartPaintTimer(int wait) {
    if (!m_paintTimer) {
        m_paintTimer = new QTimer(this);
        m_paintTimer->setSingleShot(true);
        m_paintTimer->setTimerType(Qt::PreciseTimer);
        connect(m_paintTimer, &QTimer::timeout, this, [this] { PaintPending(); });
    }
    m_paintTimer->start(wait);
}

// A window that had something to paint is likely to have more within the frame (a stream):
// its next paint is made due now, so that the stream's next invalidation finds it asked for
// already and need not wake this thread. A frame that brings nothing ends it.
void NativeWindow::ExpectNextFrame() {
    PendingPaints::Expect(this);
    StartPaintTimer(std::max(1, m_paintPacer.WaitBeforeUpdate()));
}

// Hands the whole area to Qt as one update: Qt paints it once, on its next turn, and reads
// the page's state then, so the paint shows the newest state, however many invalidations
// the area gathered. A window that paints itself asks only for the pixels its paint would
// change; none at all when it would draw what is there already.
void NativeWindow::PaintPending() {
    const PendingPaints::Area area = PendingPaints::Take(this);
    // Nothing came (the stream paused): the pacing still counts from the last paint.
    if (!m_widget || (area.Empty() && !m_damage.HasStale()))
        return;
    m_paintPacer.Updated();
    if (PaintsItself() && !m_widget->isVisible()) {
        m_damage.Forget(); // shown again, it is painted whole
        m_screenKnown = false;
        return;
    }
    ExpectNextFrame();
    if (PaintsItself()) {
        if (m_damage.Known()) {
            if (ScreenShowsDrawingNow()) {
                ++m_paintsHandled;
                ++m_repaintsLeftAlone;
                return;
            }
            const QRegion due = SketchDue();
            if (due.isEmpty()) {
                // The sketch drew what the screen shows, call for call.
                NoteScreenDrawn(true);
                return;
            }
            m_screenKnown = false; // until the paint
            m_widget->update(due);
            return;
        }
    }
    if (area.whole)
        m_widget->update();
    else
        m_widget->update(area.region);
}

bool NativeWindow::ScreenShowsDrawingNow() const {
    std::uint64_t now = 0;
    return m_screenKnown && !m_damage.HasStale() && m_widget->size() == m_screenSize &&
           m_widget->font() == m_screenFont && m_owner->DrawingKeyNow(&now) && now == m_screenKey;
}

void NativeWindow::NoteScreenDrawn(bool known) {
    m_screenKnown = known && m_widget && m_owner && m_owner->DrawingKeyDrawn(&m_screenKey);
    if (m_screenKnown) {
        m_screenSize = m_widget->size();
        m_screenFont = m_widget->font();
    }
}

bool NativeWindow::PaintsItself() const {
    return m_owner && m_owner->HasHandler(WM_PAINT);
}

QRegion NativeWindow::SketchDue() {
    m_drawing.clear();
    m_sketching = true;
    ++m_paintsHandled;
    Send(WM_PAINT);
    m_sketching = false;
    QRegion due = m_damage.Due(m_drawing) & m_widget->rect();
    return due;
}

void NativeWindow::BeginOwnPaint(QPainter* painter, const QRegion& region) {
    m_painter = painter;
    m_paintRegion = region;
    m_drawing.clear();
    m_tracking = true;
    ++m_paintsHandled;
}

void NativeWindow::EndOwnPaint() {
    m_painter = nullptr;
    m_tracking = false;
    m_damage.Painted(m_paintRegion, m_widget ? m_widget->rect() : QRect(), std::move(m_drawing));
    m_drawing.clear();
    // With nothing stale the screen is this run's drawing throughout.
    NoteScreenDrawn(!m_damage.HasStale());
    // The state moved between the sketch and the paint: what changed outside the paint's
    // region is painted in a later frame.
    if (m_damage.HasStale())
        QTimer::singleShot(0, this, [this] { SchedulePaint(); });
}
