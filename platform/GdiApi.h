#pragma once
// Drawing objects as handles, created and deleted explicitly. A live count lets tests see
// that every object made is also deleted.
#include "WinTypes.h"

using HGDIOBJ = void*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ obj);
// Pens and brushes created and not yet deleted.
int GdiLiveObjectCount();
