#pragma once
// Drawing objects as handles, created and deleted explicitly. A live count lets tests see
// that every object made is also deleted.
#include "WinTypes.h"

using HGDIOBJ = void*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

// Stock objects: the default pen and brush of a device context.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_PEN = 7;

// A pen of the given width in pixels (0 draws one pixel wide). Every style draws solid.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// FALSE for an empty or unknown handle and for an object still selected into a device
// context; deleting a stock object does nothing and succeeds.
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int id);
// Pens and brushes created and not yet deleted (stock objects are not counted).
int GdiLiveObjectCount();
