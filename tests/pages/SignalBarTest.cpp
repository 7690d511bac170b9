// One signal bar, drawn on a recording device context: its frame and rows at scale 1 and 2,
// the fill an SNR value gives and its colour, and the labels of slots in and out of view.
#include "pages/SatelliteTestPage.h"
#include "support/CaseName.h"

#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

// A page object with its drawing objects, no window needed to draw its bars.
class SignalBar : public ::testing::Test {
protected:
    // These two brushes are all that the bar tests create, and the fixture owns them.
    SignalBar() {
        m_page.m_hBrushGreen = CreateSolidBrush(kGreen);
        m_page.m_hBrushRed = CreateSolidBrush(kRed);
    }
    ~SignalBar() override {
        DeleteObject(m_page.m_hBrushGreen);
        DeleteObject(m_page.m_hBrushRed);
    }

    // The table lock is not taken, as no second thread touches this page.
    void SetSlot(int i, const wchar_t* prn, const wchar_t* snr, BOOL used) {
        m_page.m_strPrn[i] = prn;
        m_page.m_strSnr[i] = snr;
        m_page.m_bUsed[i] = used;
    }

    // Draws bar i on a fresh recording context and returns its calls. Each test that draws through
    // here also checks that the brush selected at the end is the stock white one, so a fill brush
    // left selected fails even a test about texts.
    std::vector<GdiCall> Draw(int i) {
        RecordingDC dc;
        m_page.DrawSignalBar(dc, i);
        EXPECT_EQ(dc.GetCurrentBrush(), GetStockObject(WHITE_BRUSH)) << "brush put back";
        return dc.Calls();
    }

    CSatellite m_page;
};

// Rectangles are left, top, right, bottom in device pixels, with the scale already multiplied in.
struct FrameCase {
    int scale, bar;
    RECT frame, snrRow, prnRow;
};
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "scale " << c.scale << ", bar " << c.bar;
}

// WithParamInterface adds just the parameter, because SignalBar already brings the test base
// class.
class SignalBarFrame : public SignalBar, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SignalBarFrame, StandsAtItsFixedPlaceWhateverThePage) {
    const FrameCase& c = GetParam();
    m_page.m_nScale = c.scale;
    m_page.m_nInView = 12;
    // The empty SNR keeps a fill from being drawn, so the single rectangle expected below is the
    // frame.
    SetSlot(c.bar, L"14", L"", 0);
    const std::vector<GdiCall> calls = Draw(c.bar);
    const std::vector<GdiCall> rects = CallsOf(calls, GdiOp::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, c.frame);
    EXPECT_EQ(rects[0].penColor, kBlack);
    EXPECT_EQ(rects[0].brushColor, kWhite);
    const std::vector<GdiCall> texts = CallsOf(calls, GdiOp::DrawText);
    // The count is asserted, not merely expected, since the next lines index both texts. The PRN
    // is drawn first although its row is the lower one.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rect, c.prnRow);
    EXPECT_EQ(texts[1].rect, c.snrRow);
}

// At scale 1 bar i starts at x = 2 + 20 * i, is 15 wide and stands from y = 185 to 230. Bar 5 thus
// spans 102 to 117. The SNR row begins 15 below the frame's top, inside it, and the PRN row begins
// at the frame's bottom; both are 12 high. Scale 2 doubles each number, so bar 11 starts at 2 *
// 222 = 444.
INSTANTIATE_TEST_SUITE_P(
    Scales, SignalBarFrame,
    ::testing::Values(
        FrameCase{1, 0, {2, 185, 17, 230}, {2, 200, 17, 212}, {2, 230, 17, 242}},
        FrameCase{1, 5, {102, 185, 117, 230}, {102, 200, 117, 212}, {102, 230, 117, 242}},
        FrameCase{1, 11, {222, 185, 237, 230}, {222, 200, 237, 212}, {222, 230, 237, 242}},
        FrameCase{2, 0, {4, 370, 34, 460}, {4, 400, 34, 424}, {4, 460, 34, 484}},
        FrameCase{2, 11, {444, 370, 474, 460}, {444, 400, 474, 424}, {444, 460, 474, 484}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        return "Scale" + std::to_string(info.param.scale) + "Bar" + std::to_string(info.param.bar);
    });

struct FillCase {
    const char* legend;
    const wchar_t* snr;
    int scale;
    int fillTop; // 0: no fill
};
void PrintTo(const FillCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class SignalBarFill : public SignalBar, public ::testing::WithParamInterface<FillCase> {};

// The fill's bottom stays at 230 and its top is 230 less the SNR, held to 0 to 45, all times the
// scale. An SNR of 20 at scale 2 gives 2 * (230 - 20) = 420, and 99 at scale 1 gives 230 - 45 =
// 185, the top of the frame.
TEST_P(SignalBarFill, RisesOnePixelPerDbHzUpToAFullFrame) {
    const FillCase& c = GetParam();
    m_page.m_nScale = c.scale;
    // Three in view makes index 2 the last slot that still shows its values. Its frame runs from
    // 42 to 57 at scale 1.
    m_page.m_nInView = 3;
    SetSlot(2, L"21", c.snr, 1);
    const std::vector<GdiCall> calls = Draw(2);
    const std::vector<GdiCall> rects = CallsOf(calls, GdiOp::Rectangle);
    // Without a fill the frame is still drawn, hence one rectangle and not none.
    if (c.fillTop == 0) {
        EXPECT_EQ(rects.size(), 1u) << c.legend;
    } else {
        ASSERT_EQ(rects.size(), 2u) << c.legend;
        const int s = c.scale;
        EXPECT_EQ(rects[1].rect, (RECT{s * 42, c.fillTop, s * 57, s * 230})) << c.legend;
        EXPECT_EQ(rects[1].penColor, kBlack) << "outlined in the default pen";
    }
    const std::vector<GdiCall> texts = CallsOf(calls, GdiOp::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    // Limiting applies to the fill alone: an SNR of 99 is drawn as 99, and n/a as n/a.
    EXPECT_EQ(texts[1].text, c.snr) << "the SNR text is shown as received";
}

INSTANTIATE_TEST_SUITE_P(Values, SignalBarFill,
                         ::testing::Values(FillCase{"0 gives no fill", L"0", 1, 0},
                                           FillCase{"00 reads as 0", L"00", 1, 0},
                                           FillCase{"no leading digits reads as 0", L"n/a", 1, 0},
                                           FillCase{"empty: not tracked", L"", 1, 0},
                                           FillCase{"-1 gives no fill", L"-1", 1, 0},
                                           FillCase{"-5 gives no fill", L"-5", 1, 0},
                                           FillCase{"-99 at scale 2 gives no fill", L"-99", 2, 0},
                                           FillCase{"1 fills one pixel", L"1", 1, 229},
                                           FillCase{"20 fills the lower 20 pixels", L"20", 1, 210},
                                           FillCase{"20 at scale 2 fills 40", L"20", 2, 420},
                                           FillCase{"45 fills the frame", L"45", 1, 185},
                                           FillCase{"50 is held to 45", L"50", 1, 185},
                                           FillCase{"99 is held to 45", L"99", 1, 185},
                                           FillCase{"99 at scale 2", L"99", 2, 370}),
                         LegendName<FillCase>);

// BOOL is an integer, so a flag can hold 2. That value must give red, which a plain test for
// non-zero would turn green.
TEST_F(SignalBar, FillIsGreenOnlyWhenTheUsedFlagIsOne) {
    m_page.m_nInView = 12;
    const struct {
        BOOL used;
        COLORREF color;
    } cases[] = {{1, kGreen}, {0, kRed}, {2, kRed}};
    for (const auto& c : cases) {
        SetSlot(0, L"08", L"30", c.used);
        const std::vector<GdiCall> rects = CallsOf(Draw(0), GdiOp::Rectangle);
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[1].brushColor, c.color) << "used flag " << c.used;
    }
}

TEST_F(SignalBar, ASlotInViewShowsItsPrnAndSnrLeftAligned) {
    // Slot 4 is the last of five in view, the near side of the limit.
    m_page.m_nInView = 5;
    SetSlot(4, L"31", L"42", 0);
    const std::vector<GdiCall> texts = CallsOf(Draw(4), GdiOp::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, L"31");
    EXPECT_EQ(texts[0].format, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(texts[1].text, L"42");
    EXPECT_EQ(texts[1].format, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(texts[1].bkMode, OPAQUE) << "the bar leaves the mode to the paint";
}

TEST_F(SignalBar, ASlotAtOrBeyondTheInViewCountShowsAnEmptyFrameWithHashAndZero) {
    m_page.m_nInView = 4;
    // Index 4 equals the count and is the first slot out of view; 11 is the last bar. The stale
    // SNR of 40 and the used flag would give a green fill if the count were not looked at first.
    for (int i : {4, 5, 11}) {
        SetSlot(i, L"27", L"40", 1); // left over from an earlier cycle
        const std::vector<GdiCall> calls = Draw(i);
        EXPECT_EQ(CallsOf(calls, GdiOp::Rectangle).size(), 1u) << i;
        const std::vector<GdiCall> texts = CallsOf(calls, GdiOp::DrawText);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, L"#");
        EXPECT_EQ(texts[0].format, DT_CENTER | DT_TOP | DT_SINGLELINE);
        EXPECT_EQ(texts[1].text, L"0");
        EXPECT_EQ(texts[1].format, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
}

TEST_F(SignalBar, DrawsFrameThenFillThenPrnThenSnrSoTheSnrLiesOverTheFill) {
    m_page.m_nInView = 1;
    // An SNR of 45 fills the whole frame, so the SNR row at y 200 to 212 lies within the fill and
    // would be hidden if the text were drawn before it.
    SetSlot(0, L"11", L"45", 1);
    const std::vector<GdiCall> calls = Draw(0);
    std::vector<GdiOp> ops;
    // Selections of pens and brushes are left out, so the test fixes the drawing order without
    // fixing how often objects are selected.
    for (const GdiCall& c : calls)
        if (c.op != GdiOp::SelectObject)
            ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<GdiOp>{GdiOp::Rectangle, GdiOp::Rectangle, GdiOp::DrawText,
                                       GdiOp::DrawText}));
}

TEST_F(SignalBar, ASlotOutsideTheTwelveDrawsNothing) {
    // With 14 in view, index 12 passes a check against the count, so the slot index itself has to
    // be held to the table's twelve.
    m_page.m_nInView = 14;
    EXPECT_TRUE(Draw(12).empty());
    EXPECT_TRUE(Draw(-1).empty());
}

} // namespace
