/*
 * Plain functions over GdiObject, which owns the objects and checks the handles; what is added
 * here is the handling of arguments.
 */
#include "GdiApi.h"

#include "GdiObject.h"

#include <cstring>

HPEN CreatePen(int, int width, COLORREF color) {
    return GdiObject::Create(GdiObject::Kind::Pen, width < 1 ? 1 : width, color);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return GdiObject::Create(GdiObject::Kind::Brush, 0, color);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    return font ? GdiObject::CreateFont(*font) : nullptr;
}

int GetObject(HGDIOBJ obj, int size, void* buffer) {
    LOGFONT font;
    // The size is tested before anything is copied, and a refused call leaves the buffer
    // untouched.
    if (!buffer || size < static_cast<int>(sizeof font) || !GdiObject::DescribeFont(obj, font))
        return 0;
    std::memcpy(buffer, &font, sizeof font);
    return static_cast<int>(sizeof font);
}

BOOL DeleteObject(HGDIOBJ obj) {
    return GdiObject::Delete(obj);
}

HGDIOBJ GetStockObject(int id) {
    return GdiObject::Stock(id);
}

int GdiLiveObjectCount() {
    return GdiObject::LiveCount();
}
