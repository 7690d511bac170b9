// The group box keeps its caption's width and leaves the caption out of paints that miss it;
// what it draws must still be what a box made afresh draws.
#include "platform/GroupBoxWidget.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

// The region's top left corner lands at the image's.
QImage Drawn(QWidget& widget, const QRegion& region = QRegion()) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), region.isEmpty() ? QRegion(widget.rect()) : region,
                  QWidget::DrawChildren);
    return image;
}

QImage Fresh(const QString& title, const QFont& font, QSize size) {
    GroupBoxWidget box(title, nullptr);
    box.setFont(font);
    box.resize(size);
    return Drawn(box);
}

TEST(GroupBoxWidgetTest, ANewCaptionOrFontIsDrawnAsABoxMadeWithIt) {
    GroupBoxWidget box("GPS", nullptr);
    box.resize(150, 60);
    Drawn(box); // the short caption's width is kept now
    box.setTitle("Satellites and time");
    EXPECT_EQ(Drawn(box), Fresh("Satellites and time", box.font(), box.size()));
    QFont bigger = box.font();
    bigger.setPixelSize(20);
    box.setFont(bigger);
    EXPECT_EQ(Drawn(box), Fresh("Satellites and time", bigger, box.size()));
}

TEST(GroupBoxWidgetTest, APaintOfPartOfTheBoxPutsDownWhatAWholePaintPutsThere) {
    GroupBoxWidget box("Position", nullptr);
    box.resize(150, 60);
    const QImage whole = Drawn(box);
    // Far from the caption, across its end, and over it whole.
    for (const QRect part : {QRect(10, 30, 100, 12), QRect(40, 2, 60, 10), QRect(0, 0, 150, 60)}) {
        const QImage drawn = Drawn(box, part);
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                ASSERT_EQ(drawn.pixel(x - part.left(), y - part.top()), whole.pixel(x, y))
                    << x << "," << y;
    }
}

} // namespace
