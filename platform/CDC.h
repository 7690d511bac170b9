#pragma once
// A device context over a QPainter, with the handset's drawing rules: a figure is bounded by a
// rectangle whose right and bottom edges are left out, its outline lies inside those bounds,
// a line leaves out its last point, and shapes are drawn without antialiasing, so every pixel
// is where the coordinates put it. Text is drawn in the font selected into the device context;
// its own font, until another is selected, is the font of the widget being painted.
#include "CSize.h"
#include "CString.h"
#include "DrawnCall.h"
#include "Fnv1a.h"
#include "GdiApi.h"
#include "GdiCall.h"
#include "WinConst.h"

#include <memory>
#include <vector>

class GdiObject;
class QFont;
class QPaintDevice;
class QPainter;
class QRegion;

class CDC {
public:
    // A device context that draws nowhere; it keeps its state and answers as one that draws.
    CDC();
    explicit CDC(QPainter* painter);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    QPainter* Painter() const { return m_painter; }

    // Keeps every drawing call in drawn; with a region, draws only the calls that reach into
    // it (the painter is clipped to it anyway: the others would put down nothing).
    void KeepDrawing(DrawnCalls* drawn, const QRegion* region);
    // Makes this device context, which has no painter, a sketch of a paint of device: it
    // keeps the calls as one painting there would, in the font the device's painter starts
    // with, and reports them to no recorder (nothing is drawn).
    void SketchFor(DrawnCalls* drawn, QPaintDevice* device, const QFont& font);

    // Selects a pen, a brush or a font and returns the object of that kind it replaces;
    // nullptr (and nothing changed) for a handle that is no live drawing object.
    HGDIOBJ SelectObject(HGDIOBJ obj);
    HGDIOBJ GetCurrentPen() const;
    HGDIOBJ GetCurrentBrush() const;
    HGDIOBJ GetCurrentFont() const;
    // Outline in the current pen, inside filled with the current brush.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Ellipse(int left, int top, int right, int bottom);
    // Lines from point to point in the current pen; FALSE for fewer than two points.
    BOOL Polyline(const POINT* points, int count);
    // Text in rect, laid out by the DT_ flags and clipped to rect unless DT_NOCLIP; a count of
    // -1 reads up to the terminating zero. Returns the height of the text (with DT_VCENTER or
    // DT_BOTTOM, from the top of rect to the bottom of the text), 0 when nothing can be drawn.
    int DrawText(LPCTSTR text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format);
    // TRANSPARENT or OPAQUE (text on a white background); returns the previous mode, 0 for
    // any other value.
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    // The width and height in pixels of text on one line in the selected font; a count of -1
    // reads up to the terminating zero.
    CSize GetTextExtent(LPCTSTR text, int count);
    CSize GetTextExtent(const CString& text);

protected:
    // Receives every call made on a device context that reports to this one.
    virtual void Record(const GdiCall& call);
    // Makes this device context report its own calls to recorder (nullptr: to none).
    void SetRecorder(CDC* recorder) { m_pRecorder = recorder; }
    // The recorder that device contexts made from now on, on this thread, report to.
    static void SetThreadRecorder(CDC* recorder);
    static CDC* ThreadRecorder();

private:
    GdiCall StateCall(GdiOp op) const;
    void Report(const GdiCall& call) const;
    // Reports a shape drawn in the given rectangle and gives its bounds, ordered and clamped;
    // false when nothing is to be painted (no painter, empty bounds, or out of the region).
    bool BeginShape(GdiOp op, const RECT& given, RECT& bounds);
    // Whether the calls are kept, or drawn only where they reach into a region.
    bool Tracks() const { return m_drawn || m_region; }
    // Keeps a call that may change the pixels of bounds (right and bottom left out); false
    // when it need not be drawn.
    bool Keep(int left, int top, int right, int bottom, std::uint64_t key);
    // A key of the op and the pen and brush it draws with, and then of values.
    Fnv1a ShapeKey(GdiOp op) const;
    struct Font;
    const Font& DefaultFont();
    // The default font, or the one the selected font object describes.
    const Font& CurrentFont();
    void ApplyPen();
    void ApplyBrush();
    // Sets font on the painter unless it has it already.
    void SetPainterFont(const Font& font);

    QPainter* m_painter = nullptr;
    GdiObject* m_pen;
    GdiObject* m_brush;
    GdiObject* m_fontObject;
    int m_bkMode = OPAQUE;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    CDC* m_pRecorder = nullptr;
    DrawnCalls* m_drawn = nullptr;
    const QRegion* m_region = nullptr;
    QPaintDevice* m_sketchDevice = nullptr; // a sketch's fonts are measured as there
    // What the painter has been given for text: its pen (until a figure's pen replaces it) and
    // its font (nullptr: its own, the default font).
    struct PainterText {
        bool penSet = false;
        COLORREF penColor = 0;
        const Font* font = nullptr;
    };
    PainterText m_painterText;
    const Font* m_font = nullptr; // the default font
    static const Font& Shared(const QFont& font, QPaintDevice* device);
    // The font the selected object resolved to, until another is selected.
    const Font* m_selectedFont = nullptr;
    // The descriptions selected so far and the fonts they resolved to: a paint that fits many
    // labels selects the same few sizes again and again.
    struct Resolved {
        LOGFONT description;
        const Font* font;
    };
    std::vector<Resolved> m_resolved;
};
