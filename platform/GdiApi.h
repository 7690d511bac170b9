#pragma once
// Drawing objects as handles, created and deleted explicitly. A live count lets tests see
// that every object made is also deleted.
#include "WinTypes.h"

using HGDIOBJ = void*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;

// Stock objects: the default pen, brush and font of a device context. The stock font is
// the device context's own: the font of the window being painted.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_PEN = 7;
constexpr int SYSTEM_FONT = 13;

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// A font as asked for. lfHeight below 0 is the characters' height in pixels, above 0 the
// height of a whole line of them, 0 the size of the device context's own font; an empty face
// and FW_DONTCARE keep that font's face and weight. The other fields are kept and not used.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_DONTCARE;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTW;

// A pen of the given width in pixels (0 draws one pixel wide). Every style draws solid.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// A font made to the description; nullptr for a missing description.
HFONT CreateFontIndirect(const LOGFONT* font);
// Copies a font's description into buffer, which holds size bytes; returns the bytes
// written, 0 for a handle that is no font or a buffer too small for a LOGFONT. The stock font
// has an empty description: it is whatever font the window being painted has.
int GetObject(HGDIOBJ obj, int size, void* buffer);
// FALSE for an empty or unknown handle and for an object still selected into a device
// context; deleting a stock object does nothing and succeeds.
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int id);
// Pens, brushes and fonts created and not yet deleted (stock objects are not counted).
int GdiLiveObjectCount();
