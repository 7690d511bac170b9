// Pens and brushes as handles: counted while they live, refused once gone, never freed while
// a device context draws with them; the stock defaults are neither counted nor freed.
#include "platform/CDC.h"
#include "platform/GdiApi.h"

#include <gtest/gtest.h>

TEST(GdiObject, CreatedObjectsAreCountedUntilDeleted) {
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
        EXPECT_EQ(dc.SelectObject(green), red);
        EXPECT_EQ(dc.GetCurrentPen(), green);
        EXPECT_EQ(dc.GetCurrentBrush(), brush);
        EXPECT_EQ(dc.SelectObject(GetStockObject(BLACK_PEN)), green);
        EXPECT_EQ(dc.SelectObject(GetStockObject(WHITE_BRUSH)), brush);
    }
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(green));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObject, SelectingAHandleThatIsNoObjectChangesNothing) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    ASSERT_TRUE(DeleteObject(pen));
    CDC dc;
    EXPECT_EQ(dc.SelectObject(nullptr), nullptr);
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
        dc.SelectObject(old);
        EXPECT_TRUE(DeleteObject(brush)) << "deselected, it can go";
        EXPECT_FALSE(DeleteObject(pen));
    }
    EXPECT_TRUE(DeleteObject(pen)) << "a device context gone lets go of what it held";
}
