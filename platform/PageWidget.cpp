#include "PageWidget.h"

#include "NativeWindow.h"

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
    n->SetActivePainter(&painter);
    owner->WindowProc(WM_PAINT, 0, 0);
    n->SetActivePainter(nullptr);
}
