// The recording device context: every call with its arguments and the pen, brush and modes it
// drew with; and, while it listens, the calls of the device contexts that paints get.
#include "platform/RecordingDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(GdiRecording, KeepsEachCallWithTheStateItDrewWith) {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Made without a painter, it keeps calls without drawing. The six to come are SetBkMode at 0,
    // the brush going in at 1, Rectangle at 2, the brush going out at 3, Polyline at 4 and
    // DrawText at 5.
    RecordingDC dc;
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ old = dc.SelectObject(green);
    dc.Rectangle(1, 2, 3, 4);
    dc.SelectObject(old);
    const POINT line[] = {{0, 0}, {5, 5}};
    dc.Polyline(line, 2);
    RECT rc{10, 20, 30, 40};
    // The count 3 cuts the text before it is kept, so "PRN 12" is recorded as "PRN".
    dc.DrawText(L"PRN 12", 3, &rc, DT_CENTER | DT_SINGLELINE);

    const std::vector<GdiCall>& calls = dc.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].op, GdiOp::SetBkMode);
    EXPECT_EQ(calls[0].mode, TRANSPARENT);
    EXPECT_EQ(calls[1].op, GdiOp::SelectObject);
    EXPECT_EQ(calls[1].object, green);
    EXPECT_EQ(calls[1].previous, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(calls[2].op, GdiOp::Rectangle);
    EXPECT_EQ(calls[2].rect.left, 1);
    EXPECT_EQ(calls[2].rect.bottom, 4);
    // The green brush was deselected before this is read, so the colour must have been stored when
    // Rectangle was called.
    EXPECT_EQ(calls[2].brushColor, RGB(0, 255, 0));
    EXPECT_EQ(calls[2].penColor, RGB(0, 0, 0));
    EXPECT_EQ(calls[2].bkMode, TRANSPARENT);
    EXPECT_EQ(calls[4].op, GdiOp::Polyline);
    ASSERT_EQ(calls[4].points.size(), 2u);
    EXPECT_EQ(calls[4].points[1].y, 5);
    EXPECT_EQ(calls[4].brush, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(calls[5].op, GdiOp::DrawText);
    EXPECT_EQ(calls[5].text, L"PRN");
    EXPECT_EQ(calls[5].format, DT_CENTER | DT_SINGLELINE);
    EXPECT_EQ(calls[5].rect.right, 30);
    EXPECT_EQ(dc.Calls(GdiOp::SelectObject).size(), 2u);
    DeleteObject(green);
}

TEST(GdiRecording, HearsTheDeviceContextsMadeWhileItListens) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    RecordingDC recorder;
    recorder.Listen(true);
    {
        QPainter painter(&image);
        CDC paint(&painter);
        paint.Rectangle(0, 0, 5, 5);
    }
    recorder.Listen(false);
    {
        QPainter painter(&image);
        CDC later(&painter);
        later.Rectangle(10, 10, 15, 15);
    }
    // Both contexts drew a rectangle, but the second was made after listening stopped, so one call
    // is kept: the one whose right edge is 5.
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].rect.right, 5);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "the heard context still draws";
}

TEST(GdiRecording, RecordsAndDrawsWhenGivenAPainter) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        RecordingDC dc(&painter);
        dc.Ellipse(0, 0, 10, 10);
        EXPECT_EQ(dc.Calls().size(), 1u);
    }
    EXPECT_EQ(image.pixel(5, 0), qRgb(0, 0, 0));
}
