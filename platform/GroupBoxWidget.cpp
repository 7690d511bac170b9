/*
 * Paints the frame and its caption, and keeps the caption's measured width between paints. A new
 * title or a font change marks that width stale with -1, and the next paint that has a caption to
 * place measures it again.
 */
#include "GroupBoxWidget.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

GroupBoxWidget::GroupBoxWidget(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GroupBoxWidget::setTitle(const QString& t) {
    m_title = t;
    m_titleWidth = -1;
    update();
}

void GroupBoxWidget::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange)
        m_titleWidth = -1;
    QWidget::changeEvent(e);
}

QRect GroupBoxWidget::TitleRect(const QFontMetrics& fm) {
    if (m_titleWidth < 0)
        m_titleWidth = fm.horizontalAdvance(m_title);
    return QRect(6, 0, m_titleWidth + 4, fm.height());
}

void GroupBoxWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    // Qt's one-pixel outline ends one pixel beyond the size given, hence the -1. With a font 16
    // high in a widget of 100 by 50, top is 8 and the frame covers rows 8 to 49.
    p.drawRect(0, top, width() - 1, height() - top - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(1, top + 1, width() - 3, top + 1);
    if (m_title.isEmpty())
        return;
    const QRect tr = TitleRect(fm);
    // Clipped away anyway: a paint of a label's area far from the caption leaves it alone.
    if (!e->region().intersects(tr))
        return;
    // Wipes the frame's top edge behind the caption, so it has to follow the frame and precede the
    // text.
    p.fillRect(tr, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(tr.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_title);
}
