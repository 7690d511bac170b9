// The device context's drawing on pixels: figures inside bounds whose right and bottom edges
// are left out, outlines in the pen and insides in the brush, lines without their last point,
// and text laid out by the DT_ flags and kept inside its rectangle.
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/FontDescription.h"
#include "platform/UiMetrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>

namespace {

// A mid grey differs from both the default black outline and the default white fill, so InkBox
// sees the whole of a figure drawn with either.
const QRgb kGround = qRgb(128, 128, 128);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);

// Pixels that differ from the ground, as a box: left, top, right and bottom inclusive.
struct Ink {
    // The empty box is inside out, so the first differing pixel sets all four edges through min
    // and max. With no such pixel, right stays INT_MIN, below left at INT_MAX, and Any() is false.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool Any() const { return right >= left; }
};

class GdiCanvas : public ::testing::Test {
protected:
    // A new QImage holds undefined pixels, so it is filled before anything is drawn. Format_RGB32
    // reads back with full alpha, which lets At() be compared directly with qRgb values.
    GdiCanvas() : m_image(120, 60, QImage::Format_RGB32) { m_image.fill(kGround); }

    QRgb At(int x, int y) const { return m_image.pixel(x, y); }

    // The right and bottom found here are the last inked pixels, one less than the exclusive edges
    // given to the drawing calls. Any difference from the ground counts, even a faint antialiased
    // shade.
    Ink InkBox(QRgb ground = kGround) const {
        Ink ink;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                if (m_image.pixel(x, y) != ground) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }

    // Draws with a device context on the canvas; the painter ends before the pixels are read.
    template <class F> void Draw(F&& f, const QFont* font = nullptr) {
        // Each call gets a new painter and device context, so selections and modes do not carry
        // over from one Draw to the next. The context is declared after the painter and so is
        // destroyed first, while the painter it draws through still exists.
        QPainter painter(&m_image);
        painter.setFont(font ? *font : UiMetrics::DialogFont());
        CDC dc(&painter);
        f(dc);
    }

    QImage m_image;
};

TEST_F(GdiCanvas, RectangleOutlinesTheOuterPixelsOfItsBoundsAndFillsTheRest) {
    // Bounds 2 to 10 and 3 to 8 cover columns 2 to 9 and rows 3 to 7. With the outline one pixel
    // wide, columns 3 to 8 and rows 4 to 6 are left for the brush.
    Draw([](CDC& dc) { dc.Rectangle(2, 3, 10, 8); });
    Ink ink = InkBox();
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.right, 9) << "right edge left out";
    EXPECT_EQ(ink.bottom, 7) << "bottom edge left out";
    for (int x = 2; x <= 9; ++x) {
        EXPECT_EQ(At(x, 3), kBlack);
        EXPECT_EQ(At(x, 7), kBlack);
    }
    for (int y = 3; y <= 7; ++y) {
        EXPECT_EQ(At(2, y), kBlack);
        EXPECT_EQ(At(9, y), kBlack);
    }
    for (int y = 4; y <= 6; ++y)
        for (int x = 3; x <= 8; ++x)
            EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
}

TEST_F(GdiCanvas, RectangleUsesTheSelectedPenAndBrushWhicheverWayItsCornersCome) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    Draw([&](CDC& dc) {
        HGDIOBJ oldPen = dc.SelectObject(pen);
        HGDIOBJ oldBrush = dc.SelectObject(brush);
        // These are the corners (2,3) and (10,8) swapped. The larger coordinates are still the
        // ones left out: column 10 and row 8 keep the ground, as they would with the corners in
        // order.
        dc.Rectangle(10, 8, 2, 3);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    });
    EXPECT_EQ(At(2, 3), kRed);
    EXPECT_EQ(At(9, 7), kRed);
    EXPECT_EQ(At(5, 5), kGreen);
    EXPECT_EQ(At(10, 5), kGround);
    EXPECT_EQ(At(5, 8), kGround);
    // Draw has returned, so its device context is gone and no longer holds the pen or brush;
    // DeleteObject refuses an object that is still selected.
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiCanvas, EmptyRectangleDrawsNothingAndANarrowOneIsAllOutline) {
    Draw([](CDC& dc) {
        // Equal left and right leave no column to draw, whatever the height. The second rectangle
        // covers columns 30 and 31, which are its two side outlines, so no inside remains for the
        // brush.
        dc.Rectangle(5, 5, 5, 20);
        dc.Rectangle(30, 5, 32, 20);
    });
    EXPECT_EQ(At(5, 10), kGround);
    EXPECT_EQ(At(30, 10), kBlack);
    EXPECT_EQ(At(31, 10), kBlack);
    EXPECT_EQ(At(32, 10), kGround);
}

TEST_F(GdiCanvas, EllipseStaysInsideItsBoundsAndFillsWithTheBrush) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    Draw([&](CDC& dc) {
        HGDIOBJ old = dc.SelectObject(brush);
        // The bounds are 20 by 20 and reach column 21 and row 23. The outline is sampled halfway
        // along the top, at (12,4), and halfway down the left side, at (2,14), where it touches
        // the bounds.
        dc.Ellipse(2, 4, 22, 24);
        dc.SelectObject(old);
    });
    Ink ink = InkBox();
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 4);
    EXPECT_EQ(ink.right, 21);
    EXPECT_EQ(ink.bottom, 23);
    EXPECT_EQ(At(12, 4), kBlack) << "outline in the default pen";
    EXPECT_EQ(At(2, 14), kBlack);
    EXPECT_EQ(At(12, 14), kRed);
    EXPECT_EQ(At(2, 4), kGround) << "corners of the bounds stay outside";
    DeleteObject(brush);
}

// Small ellipses are laid down from a picture made once: at every size and place they leave
// the pixels an ellipse drawn there itself leaves.
TEST_F(GdiCanvas, ASmallEllipseLooksTheSameWhereverItStands) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    QImage drawn(120, 60, QImage::Format_RGB32);
    for (int w : {1, 2, 3, 5, 8, 13, 24, 30, 31, 47, 58})
        for (int h : {w, w / 2 + 1, w + 1}) {
            for (int x : {0, 1, 7, 33, 61 - w / 2}) {
                // The top is derived from the left, so both vary without another loop: x 7 gives
                // 49 % 11, which is 5.
                const int y = (x * 7) % 11;
                m_image.fill(kGround);
                Draw([&](CDC& dc) {
                    dc.SelectObject(pen);
                    dc.SelectObject(brush);
                    dc.Ellipse(x, y, x + w, y + h);
                    dc.SelectObject(GetStockObject(BLACK_PEN));
                    dc.SelectObject(GetStockObject(WHITE_BRUSH));
                });
                drawn.fill(kGround);
                QPainter p(&drawn);
                p.setPen(QPen(QColor(kRed), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                p.setBrush(QColor(kGreen));
                // Qt's one-pixel outline covers one column and one row more than the rectangle it
                // is given, hence the - 1. At x 7 and w 5 it spans columns 7 to 11, the same as
                // Ellipse with a right edge of 12.
                p.drawEllipse(QRect(x, y, w - 1, h - 1));
                // Ended by hand because the comparison below reads the image while p is still in
                // scope.
                p.end();
                // The whole canvas is compared, so a stray pixel outside the ellipse fails as well
                // as a wrong one in it.
                EXPECT_TRUE(m_image == drawn) << w << "x" << h << " at " << x << "," << y;
            }
        }
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiCanvas, PolylineDrawsEveryPointButTheLast) {
    BOOL ok = FALSE;
    Draw([&](CDC& dc) {
        // The middle point ends one segment but starts the next, so it is drawn. Only the end of
        // the whole line is left out: the second segment stops at row 29.
        const POINT corner[] = {{20, 20}, {30, 20}, {30, 30}};
        ok = dc.Polyline(corner, 3);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(At(20, 20), kBlack);
    EXPECT_EQ(At(30, 20), kBlack);
    EXPECT_EQ(At(30, 29), kBlack);
    EXPECT_EQ(At(30, 30), kGround);
    EXPECT_EQ(At(19, 20), kGround);
}

TEST_F(GdiCanvas, PolylineOfFewerThanTwoPointsFailsAndDrawsNothing) {
    const POINT one[] = {{5, 5}};
    Draw([&](CDC& dc) {
        // The two failures differ: one point makes no segment, and a null array is refused even
        // though its count of 2 would do.
        EXPECT_FALSE(dc.Polyline(one, 1));
        EXPECT_FALSE(dc.Polyline(nullptr, 2));
    });
    EXPECT_FALSE(InkBox().Any());
}

TEST_F(GdiCanvas, CoordinatesFarOffThePageDrawOnlyWhatReachesIt) {
    Draw([](CDC& dc) {
        // The width, INT_MAX - INT_MIN, does not fit in an int, so the bounds cannot simply be
        // subtracted. The rectangle is two rows high, 10 and 11, both outline, so black must cross
        // the canvas from column 0 to column 119.
        dc.Rectangle(INT_MIN, 10, INT_MAX, 12);
        dc.Ellipse(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
    });
    EXPECT_EQ(At(0, 10), kBlack);
    EXPECT_EQ(At(119, 11), kBlack);
    EXPECT_EQ(At(60, 20), kGround);
}

// Text: the ink is antialiased, so only where it lies is checked, never its exact shades.
class GdiText : public GdiCanvas {
protected:
    // Text is drawn opaque by default, with a white cell behind it. On a white canvas that cell
    // does not show, and only the glyphs count as ink.
    GdiText() { m_image.fill(kWhite); }
    Ink TextInk() const { return InkBox(kWhite); }
    // This is the height of the font Draw sets when it is given none, so it does not apply to text
    // drawn in a font passed in or selected.
    int LineHeight() const { return QFontMetrics(UiMetrics::DialogFont()).height(); }
};

TEST_F(GdiText, TextIsClippedToItsRectangle) {
    Draw([](CDC& dc) {
        // The clip keeps columns 10 to 29 and rows 10 to 15. The ten letters are wider than that,
        // so the text itself would not stop at the right edge; the count -1 takes the text up to
        // its terminator.
        RECT rc{10, 10, 30, 16};
        dc.DrawText(L"WWWWWWWWWW", -1, &rc, DT_LEFT | DT_SINGLELINE);
    });
    Ink ink = TextInk();
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 29);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 15);
    EXPECT_GE(ink.right, 25) << "text runs on to the clip edge";
}

TEST_F(GdiText, NoClipLetsTextRunPastItsRectangle) {
    Draw([](CDC& dc) {
        RECT rc{10, 10, 20, 30};
        dc.DrawText(L"WWWWWWWWWW", -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    });
    EXPECT_GT(TextInk().right, 40);
}

TEST_F(GdiText, AlignsASingleLineLeftCentredOrRight) {
    // Glyphs stand a pixel or two inside their advance, so edges are checked to 2 pixels.
    struct {
        const char* legend;
        UINT format;
    } cases[] = {{"left", DT_LEFT}, {"centred", DT_CENTER}, {"right", DT_RIGHT}};
    Ink ink[3];
    for (int k = 0; k < 3; ++k) {
        // Ink left from the previous alignment would widen the box measured for this one.
        m_image.fill(kWhite);
        Draw([&](CDC& dc) {
            RECT rc{10, 0, 110, 20};
            dc.DrawText(L"Mode", -1, &rc, cases[k].format | DT_SINGLELINE);
        });
        ink[k] = TextInk();
        ASSERT_TRUE(ink[k].Any()) << cases[k].legend;
    }
    EXPECT_NEAR(ink[0].left, 10, 2);
    // The rectangle spans 10 to 110, so its middle is 60 and its last column is 109.
    EXPECT_NEAR((ink[1].left + ink[1].right) / 2.0, 60, 2);
    EXPECT_NEAR(ink[2].right, 109, 2);
}

TEST_F(GdiText, TopAndVCentreAndBottomPlaceASingleLine) {
    const int h = LineHeight();
    int results[3] = {};
    Ink inks[3];
    const UINT vertical[3] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    for (int k = 0; k < 3; ++k) {
        m_image.fill(kWhite);
        Draw([&](CDC& dc) {
            RECT rc{0, 10, 100, 50};
            results[k] = dc.DrawText(L"Mode", -1, &rc, vertical[k] | DT_SINGLELINE);
        });
        inks[k] = TextInk();
        ASSERT_TRUE(inks[k].Any());
    }
    // DrawText returns the distance from the rectangle's top to the bottom of the text. With h 15
    // the centred text starts at (10 + 50 - 15) / 2 = 22, giving 22 + 15 - 10 = 27. At the bottom
    // the result is 50 - 10 = 40 whatever the font's height.
    EXPECT_EQ(results[0], h);
    EXPECT_EQ(results[1], (10 + 50 - h) / 2 + h - 10) << "offset to the bottom of the text";
    EXPECT_EQ(results[2], 40);
    EXPECT_GE(inks[0].top, 10);
    EXPECT_LT(inks[0].bottom, 10 + h);
    // Comparing ink with ink cancels the gap between the cell's top and the glyphs. With h 15 the
    // text moves down 12 pixels for the centre and 25 for the bottom.
    EXPECT_EQ(inks[1].top - inks[0].top, (10 + 50 - h) / 2 - 10);
    EXPECT_EQ(inks[2].top - inks[0].top, 50 - h - 10);
}

TEST_F(GdiText, VCentreIsForSingleLinesOnly) {
    Ink ink;
    Draw([&](CDC& dc) {
        RECT rc{0, 10, 100, 50};
        // Without DT_SINGLELINE the centring flag has no effect, so the ink stays within the first
        // line below the rectangle's top.
        dc.DrawText(L"Mode", -1, &rc, DT_VCENTER);
    });
    ink = TextInk();
    ASSERT_TRUE(ink.Any());
    EXPECT_LT(ink.bottom, 10 + LineHeight());
}

TEST_F(GdiText, WordBreakWrapsAtSpacesAndWithoutItTheLineIsCut) {
    const wchar_t* text = L"Mode 2: Fix not available";
    int wrapped = 0, cut = 0;
    Ink wrappedInk, cutInk;
    Draw([&](CDC& dc) {
        RECT rc{0, 0, 60, 60};
        wrapped = dc.DrawText(text, -1, &rc, DT_LEFT | DT_WORDBREAK);
    });
    wrappedInk = TextInk();
    m_image.fill(kWhite);
    Draw([&](CDC& dc) {
        RECT rc{0, 0, 60, 60};
        cut = dc.DrawText(text, -1, &rc, DT_LEFT);
    });
    cutInk = TextInk();
    EXPECT_GE(wrapped, 2 * LineHeight());
    // Without DT_WORDBREAK the text stays one line however long it is, and the rectangle's right
    // edge cuts it; the returned height tells the two layouts apart.
    EXPECT_EQ(cut, LineHeight());
    EXPECT_GE(wrappedInk.bottom, LineHeight()) << "a second line is drawn";
    EXPECT_LE(wrappedInk.right, 59);
    EXPECT_LT(cutInk.bottom, LineHeight());
}

TEST_F(GdiText, LineBreaksStartNewLinesUnlessSingleLine) {
    int multi = 0, single = 0;
    Draw([&](CDC& dc) {
        RECT rc{0, 0, 100, 60};
        multi = dc.DrawText(L"one\r\ntwo\nthree\rfour\n\r\n", -1, &rc, DT_LEFT);
        // This draws over the first text, which does no harm because only the returned heights are
        // compared.
        single = dc.DrawText(L"one\r\ntwo", -1, &rc, DT_LEFT | DT_SINGLELINE);
    });
    // CR LF, LF and CR each end a line; an LF then a CR LF make an empty line and another.
    EXPECT_EQ(multi, 6 * LineHeight());
    EXPECT_EQ(single, LineHeight());
}

TEST_F(GdiText, CountLimitsTheCharactersDrawn) {
    int all = 0, two = 0;
    Draw([&](CDC& dc) {
        RECT rc{0, 0, 120, 20};
        dc.DrawText(L"WWWWWW", 2, &rc, DT_LEFT | DT_SINGLELINE);
    });
    two = TextInk().right;
    m_image.fill(kWhite);
    Draw([&](CDC& dc) {
        RECT rc{0, 0, 120, 20};
        dc.DrawText(L"WWWWWW", -1, &rc, DT_LEFT | DT_SINGLELINE);
    });
    all = TextInk().right;
    // Two letters end near two advances and six near six, so even twice the first width falls well
    // short of the second.
    EXPECT_LT(two * 2, all);
}

TEST_F(GdiText, MissingTextOrRectangleDrawsNothing) {
    Draw([](CDC& dc) {
        RECT rc{0, 0, 100, 20};
        EXPECT_EQ(dc.DrawText(nullptr, -1, &rc, DT_LEFT), 0);
        EXPECT_EQ(dc.DrawText(L"Mode", -1, nullptr, DT_LEFT), 0);
        // Of the negative counts tried here, -1 means up to the terminator, while -2 is refused
        // with 0 like the missing pointers.
        EXPECT_EQ(dc.DrawText(L"Mode", -2, &rc, DT_LEFT), 0);
    });
    EXPECT_FALSE(TextInk().Any());
}

TEST_F(GdiText, OpaqueTextHasAWhiteGroundAndTransparentTextNone) {
    // Mode 0 stands for leaving the default alone. Otherwise SetBkMode returns the mode it
    // replaces, which in a new device context is OPAQUE.
    auto paint = [&](int mode) {
        m_image.fill(kRed);
        Draw([&](CDC& dc) {
            if (mode) {
                EXPECT_EQ(dc.SetBkMode(mode), OPAQUE) << "opaque is the default";
            }
            RECT rc{0, 0, 100, 20};
            dc.DrawText(L"i", -1, &rc, DT_LEFT | DT_SINGLELINE);
        });
    };
    paint(0);
    // An "i" has nothing below the baseline, so the bottom row of its cell shows the background
    // alone, without ink to confuse the check.
    EXPECT_EQ(At(0, LineHeight() - 1), kWhite) << "under the baseline, inside the cell";
    paint(TRANSPARENT);
    EXPECT_EQ(At(0, LineHeight() - 1), kRed);
}

TEST_F(GdiText, BackgroundModeAcceptsOnlyItsTwoValues) {
    CDC dc;
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    // A refused value returns 0 and leaves the mode set just before in place.
    EXPECT_EQ(dc.SetBkMode(7), 0);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
}

TEST_F(GdiText, TextColourIsBlackUntilSet) {
    Draw([](CDC& dc) {
        EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
        EXPECT_EQ(dc.SetTextColor(RGB(255, 0, 0)), RGB(0, 0, 0));
        RECT rc{0, 0, 100, 20};
        dc.DrawText(L"WWWW", -1, &rc, DT_LEFT | DT_SINGLELINE);
    });
    int reddest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            QColor c = QColor(At(x, y));
            // White ground has full green, and so do faint edges nearly, so low green picks out
            // the well-inked pixels. Black text would leave their red low too, and with no ink at
            // all reddest stays 0; either way the check fails.
            if (c.green() < 60)
                reddest = std::max(reddest, c.red());
        }
    EXPECT_GT(reddest, 200) << "fully inked pixels are red";
}

TEST_F(GdiText, TextIsInThePaintersFont) {
    QFont big = UiMetrics::DialogFont();
    big.setPixelSize(30);
    int height = 0;
    Draw(
        [&](CDC& dc) {
            RECT rc{0, 0, 120, 60};
            height = dc.DrawText(L"Mode", -1, &rc, DT_LEFT | DT_SINGLELINE);
        },
        &big);
    EXPECT_EQ(height, QFontMetrics(big).height());
    EXPECT_GT(TextInk().bottom - TextInk().top, LineHeight());
}

// A font selected into the device context draws exactly as the painter's own font of that
// size, and the extent measures the text in it; selecting the old font back returns to it.
TEST_F(GdiText, TextIsInTheSelectedFontAndItsExtentMeasuresIt) {
    QFont big = UiMetrics::DialogFont();
    big.setPixelSize(30);
    RECT rc{0, 0, 120, 60};
    Draw([&](CDC& dc) { dc.DrawText(L"Mode", -1, &rc, DT_LEFT | DT_SINGLELINE); }, &big);
    // QImage shares its pixels until one side is written to, so the fill below detaches m_image
    // and this copy keeps the first drawing.
    const QImage painterFont = m_image;

    m_image.fill(kWhite);
    LOGFONT asked = FontDescription::Of(UiMetrics::DialogFont(), nullptr);
    // The description starts from the dialog font, so only the size differs. A negative height is
    // the font's pixel size, here 30, matching big.
    asked.lfHeight = -30;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&asked));
    CSize inDefault, inBig, inDefaultAgain;
    Draw([&](CDC& dc) {
        inDefault = dc.GetTextExtent(L"Mode", -1);
        HGDIOBJ old = dc.SelectObject(font);
        inBig = dc.GetTextExtent(CString(L"Mode"));
        dc.DrawText(L"Mode", -1, &rc, DT_LEFT | DT_SINGLELINE);
        dc.SelectObject(old);
        // Measured again after the old font is back, with the length given outright; it must equal
        // the first measure, which used -1.
        inDefaultAgain = dc.GetTextExtent(L"Mode", 4);
    });
    EXPECT_TRUE(m_image == painterFont);
    EXPECT_EQ(inBig,
              CSize(QFontMetrics(big).horizontalAdvance("Mode"), QFontMetrics(big).height()));
    EXPECT_EQ(inDefault.cy, LineHeight());
    EXPECT_EQ(inDefaultAgain, inDefault);
    EXPECT_LT(inDefault.cx, inBig.cx);
}

// A description changes only what it sets; a positive height is a whole line's.
TEST(FontDescription, ResolvesWhatItSetsAgainstTheBaseFont) {
    const QFont base = UiMetrics::DialogFont();
    const LOGFONT own = FontDescription::Of(base, nullptr);
    EXPECT_EQ(own.lfHeight, -base.pixelSize());
    EXPECT_TRUE(FontDescription::Resolve(own, base) == base) << "a font's own description";

    LOGFONT open; // nothing set: the base as it is
    EXPECT_TRUE(FontDescription::Resolve(open, base) == base);

    LOGFONT bold;
    bold.lfWeight = FW_BOLD;
    bold.lfHeight = -20;
    const QFont b = FontDescription::Resolve(bold, base);
    EXPECT_EQ(b.weight(), QFont::Bold);
    EXPECT_EQ(b.pixelSize(), 20);
    EXPECT_EQ(b.family(), base.family());

    LOGFONT line;
    line.lfHeight = 20;
    QFont l = FontDescription::Resolve(line, base);
    // A positive height of 20 limits the whole line, not the pixel size. The size chosen must fit
    // within 20, and one pixel more must not, which pins it to the largest that fits.
    EXPECT_LE(QFontMetrics(l).height(), 20);
    l.setPixelSize(l.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(l).height(), 20) << "the largest that fits the line";
}

} // namespace
