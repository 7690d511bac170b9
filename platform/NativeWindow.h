#pragma once
// The layer's side of a window: the Qt widget, its control id, the window object bound to it,
// its timers and the default processing of messages. Lives as a child of its widget and dies
// with it; UI thread only.
#include "CWnd.h"
#include "PaintDamage.h"
#include "UpdatePacer.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

class QPainter;
class QTimer;

class NativeWindow : public QObject {
public:
    NativeWindow(QWidget* widget, int id);
    ~NativeWindow() override;

    QWidget* Widget() const { return m_widget.data(); }
    int Id() const { return m_id; }
    NativeWindow* ParentWindow() const;
    NativeWindow* FindChild(int id) const;
    static NativeWindow* FromWidget(const QWidget* w);
    // Whether h is a native window that still exists (UI thread): posted work checks this,
    // since its window may have gone before the work runs.
    static bool IsAlive(const NativeWindow* h);

    CWnd* Owner() const { return m_owner; }
    void SetOwner(CWnd* owner) { m_owner = owner; }
    // A window object for a window that has none of its own (GetDlgItem, FromHandle).
    CWnd* Wrapper();

    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void SetText(const CString& text);
    virtual CString Text() const;

    // Routes a message to the bound object's WindowProc, or to the default processing.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A control notification (BN_CLICKED, CBN_SELCHANGE) to the parent's window object.
    void Notify(UINT code);

    void SetTimer(UINT_PTR id, UINT elapse);
    bool KillTimer(UINT_PTR id);

    // Paints what PendingPaints holds for this window, now or when a display frame has passed
    // since the last such paint (UI thread).
    void SchedulePaint();

    // The painter of the paint in progress on this window, if any.
    QPainter* ActivePainter() const { return m_painter; }
    void SetActivePainter(QPainter* p) { m_painter = p; }

    // A paint by the owner's WM_PAINT handler of the region Qt asks for. The handler draws the
    // whole window; its device contexts draw only what reaches into region, and the calls are
    // kept so that the next repaint asks Qt for only the pixels that change.
    void BeginOwnPaint(QPainter* painter, const QRegion& region);
    void EndOwnPaint();
    // Where a device context made now keeps its drawing calls (nullptr: nowhere), and the
    // region the paint under way covers (nullptr: all of it, or no paint).
    DrawnCalls* DrawingKept() { return m_tracking || m_sketching ? &m_drawing : nullptr; }
    const QRegion* PaintRegion() const { return m_tracking ? &m_paintRegion : nullptr; }
    // True while the owner's handler runs to find out what it would draw, with no painter.
    bool Sketching() const { return m_sketching; }
    // Repaints handled: every run of the owner's WM_PAINT handler, sketches included, and
    // every repaint asked for that the window left alone because the owner's drawing key was
    // that of the screen (RepaintsLeftAlone counts those).
    std::uint64_t PaintsHandled() const { return m_paintsHandled; }
    std::uint64_t RepaintsLeftAlone() const { return m_repaintsLeftAlone; }
    // Whether a paint of the window is due at the end of a frame (its frame's timer runs).
    bool PaintDue() const;

private:
    void PaintPending();
    void StartPaintTimer(int wait);
    void ExpectNextFrame();
    bool PaintsItself() const;
    // Whether the owner draws from what it drew the screen from (its drawing key).
    bool ScreenShowsDrawingNow() const;
    // The screen is the drawing of the handler's last run (known), or not known to be.
    void NoteScreenDrawn(bool known);
    // Runs the owner's handler as a sketch: the region whose pixels it would change.
    QRegion SketchDue();

    QPointer<QWidget> m_widget;
    const QWidget* const m_widgetKey; // the widget's entry among the owners
    int m_id;
    mutable std::map<int, QPointer<QWidget>> m_childById;
    CWnd* m_owner = nullptr;
    std::unique_ptr<CWnd> m_wrapper;
    std::map<UINT_PTR, QTimer*> m_timers;
    QPainter* m_painter = nullptr;
    UpdatePacer m_paintPacer{UpdatePacer::kFrame};
    QTimer* m_paintTimer = nullptr;
    PaintDamage m_damage;
    DrawnCalls m_drawing;
    QRegion m_paintRegion;
    bool m_tracking = false;
    bool m_sketching = false;
    std::uint64_t m_paintsHandled = 0;
    std::uint64_t m_repaintsLeftAlone = 0;
    // The owner's drawing key, size and font of what the screen shows, where it is known.
    bool m_screenKnown = false;
    std::uint64_t m_screenKey = 0;
    QSize m_screenSize;
    QFont m_screenFont;
};
