// The sky plot as the page's real paint draws it, call by call: ground, rings, cross, compass
// letters and the two text lines on pages of different widths and scales, and the markers.
#include "pages/SatelliteTestPage.h"
#include "pages/ScopedLogicalPixels.h"
#include "support/CaseName.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

// Gives the first DrawText whose whole string equals the text, or null when nothing drew it. The
// pointer goes into the caller's vector, so that vector must outlive it; calling this on a
// temporary PaintCalls() result would leave it dangling.
const GdiCall* FindText(const std::vector<GdiCall>& calls, const std::wstring& text) {
    for (const GdiCall& c : calls)
        if (c.op == GdiOp::DrawText && c.text == text)
            return &c;
    return nullptr;
}

// Turns a call found by FindText into its place in the paint order, so that "drawn over" and
// "drawn under" become comparisons of indexes. The pointer must be into this same vector and not
// null.
size_t IndexOf(const std::vector<GdiCall>& calls, const GdiCall* call) {
    return static_cast<size_t>(call - calls.data());
}

// One page size and scale with the layout it must give, in device pixels. Without logicalPixels
// the display scale stays at its default.
struct PageCase {
    const char* legend;
    std::optional<DWORD> logicalPixels;
    int width;
    int radius, cx, cy;
    RECT n, s, w, e;
    RECT used, mode;
};
// googletest finds this overload by argument type and uses it to show a failing case, instead of
// dumping the struct's bytes.
void PrintTo(const PageCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The three rows agree on one layout: the radius is 3/10 of the width and the centre lies 20 px,
// scaled, below the radius. For 240 px that is R = 72 and centre (120, 72 + 20 = 92). The S box
// starts 5 px under the outer ring, 92 + 72 + 5 = 169, and the W box ends 5 px left of it, 120 -
// 72 - 5 = 43. At 192 dpi these margins double: 184 + 144 + 10 = 338.
const PageCase kPages[] = {
    {"handset portrait, 240 px",
     std::nullopt,
     240,
     72,
     120,
     92,
     {114, 2, 126, 14},
     {114, 169, 126, 181},
     {31, 86, 43, 98},
     {198, 86, 210, 98},
     {2, 2, 115, 14},
     {2, 154, 115, 181}},
    {"landscape, 320 px",
     96,
     320,
     96,
     160,
     116,
     {154, 2, 166, 14},
     {154, 217, 166, 229},
     {47, 110, 59, 122},
     {262, 110, 274, 122},
     {2, 2, 155, 14},
     {2, 202, 155, 229}},
    {"192 dpi, 480 px",
     192,
     480,
     144,
     240,
     184,
     {228, 4, 252, 28},
     {228, 338, 252, 362},
     {62, 172, 86, 196},
     {396, 172, 420, 196},
     {4, 4, 230, 28},
     {4, 308, 230, 362}},
};

class SatellitePlotGeometry : public ::testing::TestWithParam<PageCase> {};

TEST_P(SatellitePlotGeometry, GroundRingsCrossLettersAndTextLinesFollowTheWidth) {
    const PageCase& c = GetParam();
    // Declared before the page, so that the page is created, painted and destroyed under this
    // scale.
    ScopedLogicalPixels dpi(c.logicalPixels);
    SatelliteTestPage t(c.width);
    const int height = t.Widget()->height();
    const std::vector<GdiCall> calls = t.PaintCalls();
    // The next checks index the first four calls directly, so a shorter recording has to end the
    // test here.
    ASSERT_GE(calls.size(), 4u);

    // White ground: the white pen around the default white brush, over the whole client area.
    EXPECT_EQ(calls[0].op, GdiOp::SelectObject);
    EXPECT_EQ(calls[0].object, t.Page().m_hPenWhite);
    EXPECT_EQ(calls[1].op, GdiOp::Rectangle);
    EXPECT_EQ(calls[1].rect, (RECT{0, 0, c.width, height}));
    // With a black pen the ground would get a visible border around the client area.
    EXPECT_EQ(calls[1].penColor, kWhite);
    EXPECT_EQ(calls[1].brushColor, kWhite);
    EXPECT_EQ(calls[2].op, GdiOp::SelectObject);
    // Everything drawn later with the default pen depends on this: the rings and the cross are
    // black only because the white pen has been replaced.
    EXPECT_EQ(calls[2].object, GetStockObject(BLACK_PEN));
    EXPECT_EQ(calls[3].op, GdiOp::SetBkMode);
    // In opaque mode each text would blank out the ring or disc behind it with the background
    // colour.
    EXPECT_EQ(calls[3].mode, TRANSPARENT);

    EXPECT_EQ(t.Page().m_nRadius, c.radius) << c.legend;
    EXPECT_EQ(t.Page().m_nCenterX, c.cx);
    EXPECT_EQ(t.Page().m_nCenterY, c.cy);

    // Rings from the largest down, in the default pen and brush.
    const std::vector<GdiCall> ellipses = CallsOf(calls, GdiOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 4u) << "no satellite, no marker";
    for (int k = 0; k < 4; ++k) {
        // The rings are filled white, so a larger one drawn later would hide those inside it. R =
        // 72 gives half-widths 72, 54, 36 and 18.
        const int h = ((4 - k) * c.radius) / 4;
        EXPECT_EQ(ellipses[k].rect, (RECT{c.cx - h, c.cy - h, c.cx + h, c.cy + h})) << k;
        EXPECT_EQ(ellipses[k].penColor, kBlack);
        EXPECT_EQ(ellipses[k].brushColor, kWhite);
    }

    const std::vector<GdiCall> lines = CallsOf(calls, GdiOp::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    ASSERT_EQ(lines[1].points.size(), 2u);
    EXPECT_EQ(lines[0].points[0], (POINT{c.cx, c.cy - c.radius}));
    EXPECT_EQ(lines[0].points[1], (POINT{c.cx, c.cy + c.radius}));
    EXPECT_EQ(lines[1].points[0], (POINT{c.cx - c.radius, c.cy}));
    EXPECT_EQ(lines[1].points[1], (POINT{c.cx + c.radius, c.cy}));
    EXPECT_EQ(lines[1].penColor, kBlack);

    // Only the mode line may wrap, so it has DT_WORDBREAK and no DT_SINGLELINE, and its box is
    // taller than the others. The zero count and N/A are what a page shows before its table is
    // filled.
    struct {
        const wchar_t* text;
        RECT rect;
        UINT format;
    } texts[] = {
        {L"N", c.n, DT_CENTER | DT_TOP | DT_SINGLELINE},
        {L"S", c.s, DT_CENTER | DT_TOP | DT_SINGLELINE},
        {L"W", c.w, DT_LEFT | DT_TOP | DT_SINGLELINE},
        {L"E", c.e, DT_RIGHT | DT_TOP | DT_SINGLELINE},
        {L"Satellites Used: 0", c.used, DT_LEFT | DT_TOP},
        {L"Mode 2: N/A", c.mode, DT_LEFT | DT_TOP | DT_WORDBREAK},
    };
    for (const auto& x : texts) {
        const GdiCall* call = FindText(calls, x.text);
        ASSERT_NE(call, nullptr) << c.legend;
        EXPECT_EQ(call->rect, x.rect) << c.legend;
        EXPECT_EQ(call->format, x.format);
        EXPECT_EQ(call->textColor, kBlack);
        EXPECT_EQ(call->bkMode, TRANSPARENT);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, SatellitePlotGeometry, ::testing::ValuesIn(kPages),
                         LegendName<PageCase>);

TEST(SatellitePlot, BeforeAnyGsvShowsThePlotTheZeroCountsAndTwelveEmptyBars) {
    SatelliteTestPage t;
    ASSERT_EQ(t.Widget()->width(), 240);
    const std::vector<GdiCall> calls = t.PaintCalls();

    // The comparison is of the whole list, so it fixes the order of the texts too: plot first,
    // then two texts for each bar, even an empty one.
    std::vector<std::wstring> expected = {L"N",          L"S", L"W", L"E", L"Satellites Used: 0",
                                          L"Mode 2: N/A"};
    for (int i = 0; i < 12; ++i) {
        expected.push_back(L"#");
        expected.push_back(L"0");
    }
    EXPECT_EQ(TextsOf(calls), expected);
    EXPECT_EQ(CallsOf(calls, GdiOp::Ellipse).size(), 4u) << "rings only";
    const std::vector<GdiCall> rects = CallsOf(calls, GdiOp::Rectangle);
    ASSERT_EQ(rects.size(), 13u) << "the ground and twelve frames, no fill";
    // Starts at 1 because rectangle 0 is the ground, which has the white pen.
    for (size_t k = 1; k < rects.size(); ++k) {
        EXPECT_EQ(rects[k].penColor, kBlack);
        EXPECT_EQ(rects[k].brushColor, kWhite);
    }
}

TEST(SatellitePlot, EachPaintRedrawsEverythingFromTheTableAsItIsNow) {
    SatelliteTestPage t;
    // After the slots come the in-view count, the used count and the fix mode. Four rings and one
    // marker make the five ellipses.
    t.SetTable({{L"07", L"45", L"45", L"40", 1}}, 1, 1);
    ASSERT_EQ(CallsOf(t.PaintCalls(), GdiOp::Ellipse).size(), 5u);
    // The same page is painted again, so anything kept from the first paint would show up in the
    // second.
    t.SetTable({}, 0, 0, L"Fix not available");
    const std::vector<GdiCall> calls = t.PaintCalls();
    EXPECT_EQ(CallsOf(calls, GdiOp::Ellipse).size(), 4u) << "the marker is gone";
    EXPECT_NE(FindText(calls, L"Mode 2: Fix not available"), nullptr);
    EXPECT_NE(FindText(calls, L"Satellites Used: 0"), nullptr);
    EXPECT_EQ(FindText(calls, L"07"), nullptr);
}

// Markers: a disc of radius R / 8 at the sky point, filled and outlined green when the
// satellite is used in the fix and red otherwise, its PRN centred over it in black.
TEST(SatellitePlot, MarkersSitAtTheirSkyPointsInTheColourOfTheirUse) {
    SatelliteTestPage t;
    // Each slot is PRN, elevation, azimuth, SNR and used flag. Elevation sets the distance from
    // the centre: 45 degrees is half of R, 36 px. At azimuth 45 that is 25.46 px right and up,
    // (145.46, 66.54), expected as (145, 66), the fractions cut off rather than rounded.
    t.SetTable({{L"03", L"45", L"45", L"44", 1},
                {L"12", L"0", L"270", L"", 0},
                {L"29", L"90", L"0", L"38", 1},
                {L"31", L"0", L"90", L"", 2}},
               4, 2);
    const std::vector<GdiCall> calls = t.PaintCalls();
    std::vector<size_t> ellipses;
    // Indexes are kept instead of copies from CallsOf, because the checks below compare positions
    // in the paint order. The first four are the rings, so slot k's disc is ellipses[4 + k].
    for (size_t k = 0; k < calls.size(); ++k)
        if (calls[k].op == GdiOp::Ellipse)
            ellipses.push_back(k);
    ASSERT_EQ(ellipses.size(), 8u);

    struct {
        const wchar_t* prn;
        POINT at;
        COLORREF color;
    } markers[] = {{L"03", {145, 66}, kGreen},
                   {L"12", {48, 92}, kRed},
                   {L"29", {120, 92}, kGreen},
                   {L"31", {191, 91}, kRed}}; // a used flag is 1 or it is not used
    const int r = 72 / 8;
    for (size_t k = 0; k < 4; ++k) {
        const GdiCall& m = calls[ellipses[4 + k]];
        const RECT box{markers[k].at.x - r, markers[k].at.y - r, markers[k].at.x + r,
                       markers[k].at.y + r};
        EXPECT_EQ(m.rect, box) << k;
        EXPECT_EQ(m.penColor, markers[k].color);
        EXPECT_EQ(m.brushColor, markers[k].color);

        // The first match is the label on the disc, since the bars are painted after all markers.
        const GdiCall* label = FindText(calls, markers[k].prn);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->rect, box);
        EXPECT_EQ(label->format, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EXPECT_EQ(label->pen, GetStockObject(BLACK_PEN)) << "pen and brush put back first";
        EXPECT_EQ(label->brush, GetStockObject(WHITE_BRUSH));
        EXPECT_GT(IndexOf(calls, label), ellipses[4 + k]) << "over its own disc";
        // The last marker has no disc after it, and ellipses[8] would be past the end.
        if (k + 1 < 4) {
            EXPECT_LT(IndexOf(calls, label), ellipses[5 + k]) << "under the next disc";
        }
    }
}

TEST(SatellitePlot, MarkersComeAfterThePlotAndBeforeTheBarsInSlotOrder) {
    SatelliteTestPage t;
    t.SetTable({{L"01", L"10", L"10", L"30", 0}, {L"02", L"20", L"20", L"30", 0}}, 2);
    const std::vector<GdiCall> calls = t.PaintCalls();
    std::vector<size_t> ellipses, rects;
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].op == GdiOp::Ellipse)
            ellipses.push_back(k);
        if (calls[k].op == GdiOp::Rectangle)
            rects.push_back(k);
    }
    ASSERT_EQ(ellipses.size(), 6u);
    // The mode line is the last text of the plot, so its index marks where the plot ends. 3D is
    // the mode SetTable gives when none is passed.
    const GdiCall* mode = FindText(calls, L"Mode 2: 3D");
    ASSERT_NE(mode, nullptr);
    EXPECT_GT(ellipses[4], IndexOf(calls, mode));
    EXPECT_LT(IndexOf(calls, FindText(calls, L"01")), ellipses[5]) << "slot 0 under slot 1";
    // Rectangle 0 is the ground, so the bars begin at rectangle 1.
    EXPECT_GT(rects[1], ellipses[5]) << "the first bar frame after the last marker";
}

TEST(SatellitePlot, NoMarkerForAnEmptyPrnOrASlotBeyondTheInViewCount) {
    SatelliteTestPage t;
    // Slot 0 is complete except for its PRN, and slot 2 is complete but lies outside the count of
    // 2. The count covers slots by position, so the empty one still takes up a place.
    t.SetTable({{L"", L"45", L"45", L"40", 1},
                {L"05", L"30", L"100", L"33", 0},
                {L"17", L"60", L"200", L"41", 1}},
               2);
    EXPECT_EQ(CallsOf(t.PaintCalls(), GdiOp::Ellipse).size(), 5u) << "only slot 1";
}

TEST(SatellitePlot, AnInViewCountAboveTwelveDrawsTheTwelveSlotsOnly) {
    SatelliteTestPage t;
    std::vector<SatelliteSlot> satellites(12, SatelliteSlot{L"09", L"30", L"60", L"35", 0});
    // A receiver can report more satellites in view than the twelve slots hold, so the count alone
    // must not bound the loops over them. Each slot has an SNR, so each bar has a fill as well as
    // a frame.
    t.SetTable(satellites, 14);
    const std::vector<GdiCall> calls = t.PaintCalls();
    EXPECT_EQ(CallsOf(calls, GdiOp::Ellipse).size(), 4u + 12u);
    EXPECT_EQ(CallsOf(calls, GdiOp::Rectangle).size(), 1u + 12u + 12u) << "ground, frames, fills";
}

TEST(SatellitePlot, TheUsedCountAndFixModeComeFromTheTable) {
    SatelliteTestPage t;
    // The table is empty while the count is 7: the page prints the stored number and does not
    // count used flags.
    t.SetTable({}, 0, 7, L"2D");
    const std::vector<GdiCall> calls = t.PaintCalls();
    EXPECT_NE(FindText(calls, L"Satellites Used: 7"), nullptr);
    EXPECT_NE(FindText(calls, L"Mode 2: 2D"), nullptr);
}

TEST(SatellitePlot, NonsenseFromTheReceiverPaintsWithoutFault) {
    SatelliteTestPage t;
    // The values take in both ends of the 32-bit range, a number beyond it, text without digits
    // and a lone minus sign. Only the number of ellipses is checked, four rings and three markers;
    // where such markers land is left open.
    t.SetTable({{L"99", L"-2147483648", L"2147483647", L"-2147483648", 1},
                {L"98", L"999999999", L"-999999999", L"9999999999", 0},
                {L"97", L"x", L"-", L"-5", 0}},
               3);
    const std::vector<GdiCall> calls = t.PaintCalls();
    EXPECT_EQ(CallsOf(calls, GdiOp::Ellipse).size(), 7u);
}

} // namespace
