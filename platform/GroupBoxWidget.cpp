#include "GroupBoxWidget.h"

#include <QPainter>

GroupBoxWidget::GroupBoxWidget(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBoxWidget::setTitle(const QString& t) {
    m_title = t;
    update();
}

void GroupBoxWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(0, top, width() - 1, height() - top - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(1, top + 1, width() - 3, top + 1);
    if (m_title.isEmpty())
        return;
    const int x = 6;
    QRect tr(x, 0, fm.horizontalAdvance(m_title) + 4, fm.height());
    p.fillRect(tr, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(tr.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_title);
}
