/*
 * Runs the owner's WM_PAINT handler for a Qt paint, lending the painter to the NativeWindow
 * meanwhile; without such a handler Qt paints as usual.
 */
#include "PageWidget.h"

#include "NativeWindow.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

PageWidget::PageWidget(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void PageWidget::paintEvent(QPaintEvent* e) {
    NativeWindow* n = NativeWindow::FromWidget(this);
    CWnd* owner = n ? n->Owner() : nullptr;
    if (!owner || !owner->HasHandler(WM_PAINT)) {
        QWidget::paintEvent(e);
        return;
    }
    QPainter painter(this);
    // A grab or render paints into a picture of its own: the screen keeps what it shows.
    QBackingStore* store = window()->backingStore();
    // BeginOwnPaint here would record the picture's calls as the screen's, and later repaints
    // would leave out pixels that still differ.
    if (!store || painter.paintEngine()->paintDevice() != store->paintDevice()) {
        n->SetActivePainter(&painter);
        owner->WindowProc(WM_PAINT, 0, 0);
        // The painter ends with this call, so the pointer to it must not stay.
        n->SetActivePainter(nullptr);
        return;
    }
    n->BeginOwnPaint(&painter, e->region());
    owner->WindowProc(WM_PAINT, 0, 0);
    n->EndOwnPaint();
}
