#include "GdiApi.h"

#include "GdiObject.h"

HPEN CreatePen(int, int width, COLORREF color) {
    return GdiObject::Create(GdiObject::Kind::Pen, width < 1 ? 1 : width, color);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return GdiObject::Create(GdiObject::Kind::Brush, 0, color);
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
