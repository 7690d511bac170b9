// The page's start: its initial table, the scale it reads from the registry when its window
// is made, and the five drawing objects it makes then and the sheet deletes at its tear-down.
#include "pages/SatelliteTestPage.h"
#include "pages/ScopedLogicalPixels.h"
#include "support/CaseName.h"
#include "support/SheetHarness.h"

#include "app/CMainSheet.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

// The page is only constructed here and has no window, so its handles must still be null.
TEST(SatelliteInit, ANewPageHasAnEmptyTableModeNaAndNoDrawingObjects) {
    CSatellite page;
    for (int k = 0; k < CSatellite::kSlots; ++k) {
        EXPECT_TRUE(page.m_strPrn[k].IsEmpty());
        EXPECT_TRUE(page.m_strElevation[k].IsEmpty());
        EXPECT_TRUE(page.m_strAzimuth[k].IsEmpty());
        EXPECT_TRUE(page.m_strSnr[k].IsEmpty());
        EXPECT_TRUE(page.m_strUsedPrn[k].IsEmpty());
        EXPECT_EQ(page.m_bUsed[k], 0);
    }
    EXPECT_EQ(page.m_strFixMode, L"N/A");
    EXPECT_EQ(page.m_nInView, 0);
    EXPECT_EQ(page.m_nUsed, 0);
    EXPECT_EQ(page.m_hPenWhite, nullptr);
    EXPECT_EQ(page.m_hBrushRed, nullptr);
}

struct ScaleCase {
    const char* legend;
    // nullopt stands for a registry without the value, which must give scale 1.
    std::optional<DWORD> logicalPixels;
    int scale;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

class SatelliteScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SatelliteScale, IsTwoOnlyForExactly192LogicalPixels) {
    const ScaleCase& c = GetParam();
    // Must come before the page: the scale is read once, when the window is made, so a value set
    // later would go unnoticed.
    ScopedLogicalPixels dpi(c.logicalPixels);
    SatelliteTestPage t;
    EXPECT_EQ(t.Page().m_nScale, c.scale) << c.legend;
}

// 193 is the telling row: a test for "at least 192" would give it scale 2. 131 does the same for
// rounding 131 / 96 to the nearest whole number.
INSTANTIATE_TEST_SUITE_P(Registry, SatelliteScale,
                         ::testing::Values(ScaleCase{"192 dpi", 192, 2}, ScaleCase{"96 dpi", 96, 1},
                                           ScaleCase{"131 dpi", 131, 1},
                                           ScaleCase{"193 dpi", 193, 1},
                                           ScaleCase{"no value", std::nullopt, 1}),
                         LegendName<ScaleCase>);

TEST(SatelliteInit, TheWindowMakesThreeOnePixelPensAndTwoBrushesInTheirColours) {
    // Counted before the page exists. The tests compare differences, so objects that are already
    // alive do not matter.
    const int before = GdiLiveObjectCount();
    SatelliteTestPage t;
    CSatellite& p = t.Page();
    EXPECT_EQ(GdiLiveObjectCount(), before + 5);

    RecordingDC dc;
    struct {
        HGDIOBJ handle;
        COLORREF color;
        bool pen;
    } objects[] = {{p.m_hPenWhite, RGB(255, 255, 255), true},
                   {p.m_hPenGreen, RGB(0, 255, 0), true},
                   {p.m_hPenRed, RGB(255, 0, 0), true},
                   {p.m_hBrushGreen, RGB(0, 255, 0), false},
                   {p.m_hBrushRed, RGB(255, 0, 0), false}};
    for (const auto& o : objects) {
        // SelectObject returns the object it replaces, and null when the handle is refused.
        ASSERT_NE(dc.SelectObject(o.handle), nullptr);
        // Rectangle draws its outline with the pen and its inside with the brush, so one call
        // reveals the colour of either kind.
        dc.Rectangle(0, 0, 1, 1);
        const GdiCall& drawn = dc.Calls().back();
        EXPECT_EQ(o.pen ? drawn.penColor : drawn.brushColor, o.color);
        if (o.pen) {
            EXPECT_EQ(drawn.penWidth, 1);
        }
    }
    // Stock objects replace the page's last pen and brush, since GDI objects should not be deleted
    // while selected into a device context.
    dc.SelectObject(GetStockObject(BLACK_PEN));
    dc.SelectObject(GetStockObject(WHITE_BRUSH));
}

// Follows the objects through the sheet's life: none while only the sheet exists, five once the
// tab is shown, none after RunMainSheet has returned.
TEST(SatelliteInit, TheSheetsTearDownDeletesTheFiveObjects) {
    const int before = GdiLiveObjectCount();
    RunMainSheet([&](CMainSheet& sheet) {
        EXPECT_EQ(GdiLiveObjectCount(), before) << "no window yet, no objects";
        // Showing the tab is what makes the page's window and with it the pens and brushes.
        SelectTab(sheet, 2);
        EXPECT_NE(sheet.m_pSatellite->m_hPenWhite, nullptr);
        EXPECT_EQ(GdiLiveObjectCount(), before + 5);
    });
    // Counted after RunMainSheet returns, because the objects live until the sheet is torn down.
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

// The page exists but its window is never made, so the tear-down meets null handles. The count
// must come out level, neither leaking nor dropping below where it began.
TEST(SatelliteInit, ASheetClosedBeforeTheTabIsShownHasNoObjectsToDelete) {
    const int before = GdiLiveObjectCount();
    RunMainSheet([](CMainSheet& sheet) { SelectTab(sheet, 1); });
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

} // namespace
