// Pens, brushes and fonts as handles: counted while they live, refused once gone, never freed
// while a device context draws with them; the stock defaults are neither counted nor freed.
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/GdiApi.h"

#include <cwchar>

#include <gtest/gtest.h>

TEST(GdiObject, CreatedObjectsAreCountedUntilDeleted) {
    // The count covers the whole process, so the test checks changes from this start instead of
    // absolute numbers.
    const int before = GdiLiveObjectCount();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(pen, brush);
    EXPECT_EQ(GdiLiveObjectCount(), before + 2);

    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GdiLiveObjectCount(), before + 1);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(GdiObject, DeletingAnEmptyUnknownOrDeletedHandleFailsAndChangesNoCount) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    ASSERT_TRUE(DeleteObject(pen));
    // Taken after the pen is gone, so the three refused deletions below must leave it exactly as
    // it is.
    const int before = GdiLiveObjectCount();
    int notAnObject = 0;
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(&notAnObject));
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(GdiObject, StockObjectsAreNotCountedAndSurviveDeletion) {
    const int before = GdiLiveObjectCount();
    HGDIOBJ pen = GetStockObject(BLACK_PEN);
    HGDIOBJ brush = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(brush, nullptr);
    // Deleting a stock object reports success but frees nothing: the device context made below
    // still starts with these same two handles.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GdiLiveObjectCount(), before);

    CDC dc;
    EXPECT_EQ(dc.GetCurrentPen(), pen);
    EXPECT_EQ(dc.GetCurrentBrush(), brush);
}

TEST(GdiObject, SelectReturnsTheObjectOfTheSameKindItReplaces) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    {
        CDC dc;
        EXPECT_EQ(dc.SelectObject(red), GetStockObject(BLACK_PEN));
        EXPECT_EQ(dc.SelectObject(brush), GetStockObject(WHITE_BRUSH));
        // The slot is chosen by the object's kind, so the pen gets back the red pen and not the
        // brush selected in between.
        EXPECT_EQ(dc.SelectObject(green), red);
        EXPECT_EQ(dc.GetCurrentPen(), green);
        EXPECT_EQ(dc.GetCurrentBrush(), brush);
        EXPECT_EQ(dc.SelectObject(GetStockObject(BLACK_PEN)), green);
        EXPECT_EQ(dc.SelectObject(GetStockObject(WHITE_BRUSH)), brush);
    }
    // The braces end the device context first, and the stock objects were selected back before
    // that, so nothing holds these three any more.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(green));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObject, SelectingAHandleThatIsNoObjectChangesNothing) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    ASSERT_TRUE(DeleteObject(pen));
    CDC dc;
    EXPECT_EQ(dc.SelectObject(nullptr), nullptr);
    // A deleted handle is treated like null: the result is null and both current objects stay the
    // defaults.
    EXPECT_EQ(dc.SelectObject(pen), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentBrush(), GetStockObject(WHITE_BRUSH));
}

TEST(GdiObject, AnObjectCannotBeDeletedWhileADeviceContextHoldsIt) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    {
        CDC dc;
        HGDIOBJ old = dc.SelectObject(brush);
        dc.SelectObject(pen);
        EXPECT_FALSE(DeleteObject(brush));
        // Selecting the old brush back releases the new one, so the same DeleteObject that failed
        // now succeeds. The pen is left selected on purpose, to be released by the end of the
        // scope.
        dc.SelectObject(old);
        EXPECT_TRUE(DeleteObject(brush)) << "deselected, it can go";
        EXPECT_FALSE(DeleteObject(pen));
    }
    EXPECT_TRUE(DeleteObject(pen)) << "a device context gone lets go of what it held";
}

TEST(GdiObject, AFontKeepsItsDescriptionAndIsHeldAsAPenIs) {
    const int before = GdiLiveObjectCount();
    LOGFONT asked;
    asked.lfHeight = -9;
    asked.lfWeight = FW_BOLD;
    std::wcscpy(asked.lfFaceName, L"Tahoma");
    {
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&asked));
        // The refused second call creates nothing, so the count below is up by one, not two.
        EXPECT_FALSE(font.CreateFontIndirect(&asked)) << "one font per object";
        EXPECT_EQ(GdiLiveObjectCount(), before + 1);
        LOGFONT got;
        // Success is reported as the number of bytes filled in, so the full size means a complete
        // description.
        ASSERT_EQ(font.GetLogFont(&got), static_cast<int>(sizeof got));
        EXPECT_EQ(got.lfHeight, -9);
        EXPECT_EQ(got.lfWeight, FW_BOLD);
        EXPECT_STREQ(got.lfFaceName, L"Tahoma");
        // A buffer even one byte short of a LOGFONT gets nothing and the result is 0.
        EXPECT_EQ(GetObject(font, static_cast<int>(sizeof got) - 1, &got), 0) << "too small";

        CDC dc;
        EXPECT_EQ(dc.GetCurrentFont(), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(dc.SelectObject(font), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(dc.GetCurrentPen(), GetStockObject(BLACK_PEN)) << "a font leaves the pen";
        EXPECT_FALSE(DeleteObject(font)) << "selected";
        // The font has to be deselected before its CFont goes out of scope and deletes it, or the
        // count after the braces could not return to before.
        EXPECT_EQ(dc.SelectObject(GetStockObject(SYSTEM_FONT)), font.GetSafeHandle());
    }
    EXPECT_EQ(GdiLiveObjectCount(), before) << "the object deletes its font";

    LOGFONT stock;
    ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof stock, &stock),
              static_cast<int>(sizeof stock));
    EXPECT_EQ(stock.lfHeight, 0) << "the device context's own font, whatever it is";
    // Asking a pen for a font description gives 0 even though the buffer is large enough.
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof stock, &stock), 0) << "no font";
}
