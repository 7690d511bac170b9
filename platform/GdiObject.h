#pragma once
// A pen, a brush or a font behind a drawing-object handle. Objects made by CreatePen,
// CreateSolidBrush and CreateFontIndirect are counted while they live; the stock objects (the
// default black pen, white brush and own font of every device context) are never counted and
// never deleted. An object that a
// device context has selected cannot be deleted, so a device context never draws with a
// freed object.
#include "GdiApi.h"

class GdiObject {
public:
    enum class Kind { Pen, Brush, Font };

    // A new counted pen or brush, as a handle.
    static HGDIOBJ Create(Kind kind, int width, COLORREF color);
    // A new counted font, as a handle.
    static HGDIOBJ CreateFont(const LOGFONT& font);
    // The description of a live font (the stock font's is empty); false for any other handle.
    static bool DescribeFont(HGDIOBJ handle, LOGFONT& font);
    // Frees a counted object. FALSE for a handle that is no live object and for an object that
    // a device context still holds; TRUE (and nothing done) for a stock object.
    static BOOL Delete(HGDIOBJ handle);
    static HGDIOBJ Stock(int id);
    static int LiveCount();

    // The object behind a live handle, held for a device context until Release; nullptr when
    // the handle is no live object.
    static GdiObject* Acquire(HGDIOBJ handle);
    static void Release(GdiObject* obj);

    HGDIOBJ Handle() { return this; }
    Kind GetKind() const { return m_kind; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    // A font's description; fixed for the object's life.
    const LOGFONT& Font() const { return m_font; }
    bool IsStock() const { return m_stock; }

private:
    GdiObject(Kind kind, int width, COLORREF color, bool stock)
        : m_kind(kind), m_width(width), m_color(color), m_stock(stock) {}
    static bool IsStockHandle(HGDIOBJ handle);

    Kind m_kind;
    int m_width;
    COLORREF m_color;
    LOGFONT m_font{};
    bool m_stock;
    int m_holders = 0; // device contexts that have it selected; guarded by the table lock
};
