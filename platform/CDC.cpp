#include "CDC.h"

#include "FontDescription.h"
#include "GdiObject.h"
#include "TextRunCache.h"
#include "ThreadCaches.h"
#include "UiMetrics.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <string_view>
#include <tuple>

namespace {

thread_local CDC* t_recorder = nullptr;

// Coordinates far outside any screen are held here, so that sizes worked out from them
// cannot overflow inside the painter.
constexpr int kCoordLimit = 1 << 24;

int Clamp(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit));
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Bounds as left < right and top < bottom, whichever order the corners came in.
struct Bounds {
    int l, t, r, b;
    int Width() const { return r - l; }
    int Height() const { return b - t; }
};

Bounds Normalised(int left, int top, int right, int bottom) {
    int l = Clamp(left), t = Clamp(top), r = Clamp(right), b = Clamp(bottom);
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Lines of a text that is not single-line: broken at CR LF, LF or CR, and with DT_WORDBREAK
// wrapped at spaces so that each line fits width. A word wider than width stands alone on its
// line and is clipped.
template <class Advance>
QStringList LayOut(const QString& text, UINT format, int width, const Advance& advance) {
    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << text;
        return lines;
    }
    // Most texts are one paragraph: they are taken as they are, without a copy.
    QStringList paragraphs;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QChar('\r') && c != QChar('\n'))
            continue;
        paragraphs << text.mid(from, i - from);
        if (c == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
            ++i;
        from = i + 1;
    }
    paragraphs << text.mid(from);
    for (const QString& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || advance(para) <= width) {
            lines << para;
            continue;
        }
        int start = 0;
        const int n = static_cast<int>(para.size());
        while (start < n) {
            QString rest = para.mid(start);
            if (advance(rest) <= width) {
                lines << rest;
                break;
            }
            // The last space before which the line still fits; failing that, the first word.
            int end = -1;
            for (int i = start; i < n; ++i) {
                if (para[i] != QChar(' '))
                    continue;
                if (advance(para.mid(start, i - start)) > width)
                    break;
                end = i;
            }
            if (end < 0) {
                end = static_cast<int>(para.indexOf(QChar(' '), start));
                if (end < 0) {
                    lines << rest;
                    break;
                }
            }
            QString line = para.mid(start, end - start);
            while (line.endsWith(QChar(' ')))
                line.chop(1);
            lines << line;
            start = end;
            while (start < n && para[start] == QChar(' '))
                ++start;
        }
    }
    return lines;
}

QPen PenOf(const GdiObject& pen) {
    QPen q(ToQColor(pen.Color()));
    q.setWidth(pen.Width());
    q.setCosmetic(pen.Width() <= 1);
    q.setCapStyle(Qt::FlatCap); // leaves out a line's last point
    q.setJoinStyle(Qt::MiterJoin);
    return q;
}

// An aliased ellipse in a one-pixel pen covers its rectangle's right and bottom edges too, so
// the rectangle is one pixel smaller than the bounds.
void DrawEllipseIn(QPainter& painter, int left, int top, int width, int height) {
    painter.drawEllipse(QRect(left, top, width - 1, height - 1));
}

// Small ellipses (a page's markers, many of one size and colour in every paint) drawn once,
// onto a transparent picture, and then copied: an aliased ellipse leaves every pixel either
// untouched or in the pen's or brush's colour, wherever it stands, so the copy lays down
// exactly the pixels the ellipse would.
class EllipseShapes {
public:
    static constexpr int kLargest = 64;

    static const QImage& Get(int width, int height, const GdiObject& pen, const GdiObject& brush) {
        const Key key{width, height, pen.Width(), pen.Color(), brush.Color()};
        thread_local std::map<Key, QImage> shapes;
        auto it = shapes.find(key);
        if (it != shapes.end())
            return it->second;
        if (shapes.size() >= kMaxShapes)
            shapes.clear();
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(PenOf(pen));
        p.setBrush(ToQColor(brush.Color()));
        DrawEllipseIn(p, 0, 0, width, height);
        p.end();
        return shapes.emplace(key, std::move(image)).first->second;
    }

private:
    static constexpr size_t kMaxShapes = 64;
    using Key = std::tuple<int, int, int, COLORREF, COLORREF>;
};

} // namespace

// The device context's one font, with what laying out text in it needs.
struct CDC::Font {
    explicit Font(const QFont& f, QPaintDevice* device)
        : font(f), metrics(f, device), lineHeight(metrics.height()),
          runs(&TextRunCache::TableFor(f)) {}
    explicit Font(const QFont& f)
        : font(f), metrics(f), lineHeight(metrics.height()), runs(&TextRunCache::TableFor(f)) {}
    QFont font;
    QFontMetrics metrics;
    int lineHeight;            // worked out once: the metrics work it out again at every call
    TextRunCache::Table* runs; // this font's laid-out lines, found once for the device context
};

CDC::CDC()
    : m_pen(GdiObject::Acquire(GdiObject::Stock(BLACK_PEN))),
      m_brush(GdiObject::Acquire(GdiObject::Stock(WHITE_BRUSH))),
      m_fontObject(GdiObject::Acquire(GdiObject::Stock(SYSTEM_FONT))), m_pRecorder(t_recorder) {}

CDC::CDC(QPainter* painter) : CDC() {
    m_painter = painter;
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, false);
}

CDC::~CDC() {
    // The painter is left with the font it came with.
    if (m_painter && m_painterText.font)
        m_painter->setFont(m_font->font);
    GdiObject::Release(m_pen);
    GdiObject::Release(m_brush);
    GdiObject::Release(m_fontObject);
}

void CDC::Record(const GdiCall&) {}

void CDC::KeepDrawing(DrawnCalls* drawn, const QRegion* region) {
    m_drawn = drawn;
    m_region = region;
}

void CDC::SketchFor(DrawnCalls* drawn, QPaintDevice* device, const QFont& font) {
    m_pRecorder = nullptr;
    m_drawn = drawn;
    m_region = nullptr;
    m_sketchDevice = device;
    m_font = &Shared(font, device);
    m_selectedFont = nullptr;
    m_painterText = PainterText{};
}

bool CDC::Keep(int left, int top, int right, int bottom, std::uint64_t key) {
    if (m_drawn)
        m_drawn->push_back(DrawnCall{left, top, right, bottom, key});
    return !m_region || m_region->intersects(QRect(left, top, right - left, bottom - top));
}

Fnv1a CDC::ShapeKey(GdiOp op) const {
    Fnv1a key;
    key.AddPair(op, m_pen->Width()).AddPair(m_pen->Color(), m_brush->Color());
    return key;
}

void CDC::SetThreadRecorder(CDC* recorder) {
    t_recorder = recorder;
}

CDC* CDC::ThreadRecorder() {
    return t_recorder;
}

GdiCall CDC::StateCall(GdiOp op) const {
    GdiCall c;
    c.op = op;
    c.pen = m_pen->Handle();
    c.brush = m_brush->Handle();
    c.penColor = m_pen->Color();
    c.penWidth = m_pen->Width();
    c.brushColor = m_brush->Color();
    c.textColor = m_textColor;
    c.bkMode = m_bkMode;
    return c;
}

void CDC::Report(const GdiCall& call) const {
    if (m_pRecorder)
        m_pRecorder->Record(call);
}

// Each paint makes device contexts of its own, and a font's metrics cost the font engine's
// look-up every time they are made: the fonts are kept, per thread and screen resolution, for
// as long as the application runs.
const CDC::Font& CDC::Shared(const QFont& font, QPaintDevice* device) {
    struct Kept {
        int dpiX, dpiY;
        std::unique_ptr<Font> font;
    };
    thread_local std::vector<Kept> kept;
    thread_local bool registered = false;
    ThreadCaches::ClearWithApplication(registered, [] { kept.clear(); });
    const int dpiX = device ? device->logicalDpiX() : -1;
    const int dpiY = device ? device->logicalDpiY() : -1;
    for (const Kept& k : kept) {
        if (k.dpiX == dpiX && k.dpiY == dpiY && k.font->font == font)
            return *k.font;
    }
    // A handful serve every page; past them the list starts again rather than grow.
    constexpr size_t kMostFonts = 32;
    if (kept.size() >= kMostFonts)
        kept.clear();
    kept.push_back(Kept{
        dpiX, dpiY, device ? std::make_unique<Font>(font, device) : std::make_unique<Font>(font)});
    return *kept.back().font;
}

const CDC::Font& CDC::DefaultFont() {
    if (!m_font)
        m_font = m_painter ? &Shared(m_painter->font(), m_painter->device())
                           : &Shared(UiMetrics::DialogFont(), m_sketchDevice);
    return *m_font;
}

const CDC::Font& CDC::CurrentFont() {
    if (m_selectedFont)
        return *m_selectedFont;
    const Font& base = DefaultFont();
    m_selectedFont = &base;
    if (m_fontObject->IsStock())
        return base;
    const LOGFONT& description = m_fontObject->Font();
    for (const Resolved& r : m_resolved) {
        if (std::memcmp(&r.description, &description, sizeof description) == 0) {
            m_selectedFont = r.font;
            return *r.font;
        }
    }
    const QFont wanted = FontDescription::Resolve(description, base.font);
    if (wanted != base.font)
        m_selectedFont = &Shared(wanted, m_painter ? m_painter->device() : m_sketchDevice);
    m_resolved.push_back(Resolved{description, m_selectedFont});
    return *m_selectedFont;
}

CSize CDC::GetTextExtent(const CString& text) {
    return GetTextExtent(text.GetString(), text.GetLength());
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) {
    if (!text || count < -1)
        return CSize();
    if (count == -1)
        count = static_cast<int>(std::wcslen(text));
    const Font& font = CurrentFont();
    const int width =
        TextRunCache::Get(*font.runs, font.font, font.metrics, QString::fromWCharArray(text, count))
            .width;
    return CSize(width, font.lineHeight);
}

void CDC::ApplyPen() {
    m_painter->setPen(PenOf(*m_pen));
    m_painterText.penSet = false;
}

void CDC::ApplyBrush() {
    m_painter->setBrush(ToQColor(m_brush->Color()));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ obj) {
    HGDIOBJ previous = nullptr;
    if (GdiObject* o = GdiObject::Acquire(obj)) {
        GdiObject*& slot = o->GetKind() == GdiObject::Kind::Pen     ? m_pen
                           : o->GetKind() == GdiObject::Kind::Brush ? m_brush
                                                                    : m_fontObject;
        previous = slot->Handle();
        GdiObject::Release(slot);
        slot = o;
        if (&slot == &m_fontObject)
            m_selectedFont = nullptr;
    }
    if (m_pRecorder) {
        GdiCall c = StateCall(GdiOp::SelectObject);
        c.object = obj;
        c.previous = previous;
        Report(c);
    }
    return previous;
}

HGDIOBJ CDC::GetCurrentPen() const {
    return m_pen->Handle();
}

HGDIOBJ CDC::GetCurrentBrush() const {
    return m_brush->Handle();
}

HGDIOBJ CDC::GetCurrentFont() const {
    return m_fontObject->Handle();
}

bool CDC::BeginShape(GdiOp op, const RECT& given, RECT& bounds) {
    if (m_pRecorder) {
        GdiCall c = StateCall(op);
        c.rect = given;
        Report(c);
    }
    if (!m_painter && !m_drawn)
        return false;
    const Bounds f = Normalised(given.left, given.top, given.right, given.bottom);
    bounds = RECT{f.l, f.t, f.r, f.b};
    if (f.Width() <= 0 || f.Height() <= 0)
        return false;
    if (Tracks()) {
        Fnv1a key = ShapeKey(op);
        key.AddPair(f.l, f.t).AddPair(f.r, f.b);
        if (!Keep(f.l, f.t, f.r, f.b, key.Value()))
            return false;
    }
    return m_painter != nullptr;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    RECT bounds;
    if (!BeginShape(GdiOp::Rectangle, RECT{left, top, right, bottom}, bounds))
        return TRUE;
    const Bounds f{bounds.left, bounds.top, bounds.right, bounds.bottom};
    const QColor penColor = ToQColor(m_pen->Color());
    const int pw = m_pen->Width();
    if (f.Width() <= 2 * pw || f.Height() <= 2 * pw) {
        m_painter->fillRect(f.l, f.t, f.Width(), f.Height(), penColor);
        return TRUE;
    }
    // Filled and outlined pixel by pixel: the outline is the outermost pw pixels of the
    // bounds, the brush fills what they enclose.
    m_painter->fillRect(f.l + pw, f.t + pw, f.Width() - 2 * pw, f.Height() - 2 * pw,
                        ToQColor(m_brush->Color()));
    m_painter->fillRect(f.l, f.t, f.Width(), pw, penColor);
    m_painter->fillRect(f.l, f.b - pw, f.Width(), pw, penColor);
    m_painter->fillRect(f.l, f.t + pw, pw, f.Height() - 2 * pw, penColor);
    m_painter->fillRect(f.r - pw, f.t + pw, pw, f.Height() - 2 * pw, penColor);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    RECT bounds;
    if (!BeginShape(GdiOp::Ellipse, RECT{left, top, right, bottom}, bounds))
        return TRUE;
    const Bounds f{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Copied only where the painter puts the picture's pixels one for one.
    if (f.Width() <= EllipseShapes::kLargest && f.Height() <= EllipseShapes::kLargest &&
        m_painter->transform().isIdentity() && m_painter->device()->devicePixelRatio() == 1 &&
        m_painter->compositionMode() == QPainter::CompositionMode_SourceOver) {
        m_painter->drawImage(QPoint(f.l, f.t),
                             EllipseShapes::Get(f.Width(), f.Height(), *m_pen, *m_brush));
        return TRUE;
    }
    ApplyPen();
    ApplyBrush();
    DrawEllipseIn(*m_painter, f.l, f.t, f.Width(), f.Height());
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
    if (!points || count < 2)
        return FALSE;
    if (m_pRecorder) {
        GdiCall c = StateCall(GdiOp::Polyline);
        c.points.assign(points, points + count);
        Report(c);
    }
    if (!m_painter && !m_drawn)
        return TRUE;
    if (Tracks()) {
        // A line's pen reaches past its points by its width; a join's mitre by less again.
        Fnv1a key = ShapeKey(GdiOp::Polyline);
        int l = Clamp(points[0].x), t = Clamp(points[0].y), r = l, b = t;
        for (int i = 0; i < count; ++i) {
            const int x = Clamp(points[i].x), y = Clamp(points[i].y);
            key.AddPair(x, y);
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
        const int reach = 2 * std::max(1, m_pen->Width()) + 1;
        if (!Keep(l - reach, t - reach, r + 1 + reach, b + 1 + reach, key.Value()) || !m_painter)
            return TRUE;
    }
    QPoint fixed[8];
    std::vector<QPoint> more;
    QPoint* pts = fixed;
    if (count > 8) {
        more.resize(static_cast<size_t>(count));
        pts = more.data();
    }
    for (int i = 0; i < count; ++i)
        pts[i] = QPoint(Clamp(points[i].x), Clamp(points[i].y));
    ApplyPen();
    m_painter->drawPolyline(pts, count);
    return TRUE;
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(LPCTSTR text, int count, RECT* rect, UINT format) {
    if (!text || !rect || count < -1)
        return 0;
    if (count == -1)
        count = static_cast<int>(std::wcslen(text));
    if (m_pRecorder) {
        GdiCall c = StateCall(GdiOp::DrawText);
        c.rect = *rect;
        c.text.assign(text, static_cast<size_t>(count));
        c.format = format;
        Report(c);
    }
    const Font& font = CurrentFont();
    const QFontMetrics& fm = font.metrics;
    auto run = [&](const QString& line) {
        return TextRunCache::Get(*font.runs, font.font, fm, line);
    };
    auto advance = [&](const QString& line) { return run(line).width; };

    const Bounds box = Normalised(rect->left, rect->top, rect->right, rect->bottom);
    const bool noClip = (format & DT_NOCLIP) != 0;
    // The lines are needed for the height of text of several lines, for the bounds of text
    // that is not clipped, and to draw. A clipped text whose rectangle misses the region being
    // painted draws nothing, and a sketch of a clipped single line needs only its characters.
    QStringList lines;
    bool laidOut = false;
    auto layOut = [&] {
        if (!laidOut)
            lines = LayOut(QString::fromWCharArray(text, count), format, box.Width(), advance);
        laidOut = true;
    };
    if (noClip || !(format & DT_SINGLELINE))
        layOut();
    const int lineHeight = font.lineHeight;
    const int textHeight = lineHeight * std::max(1, static_cast<int>(lines.size()));

    // Vertical placement applies to single-line text only, as in the handset's DrawText.
    int y0 = box.t;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y0 = (box.t + box.b - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y0 = box.b - lineHeight;
    }
    const int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                           ? y0 + lineHeight - box.t
                           : textHeight;
    if (!m_painter && !m_drawn)
        return result;

    // A glyph may reach a little past its advance and its line, and is clipped to the
    // rectangle only where some text overflows it.
    const int reach = lineHeight / 4 + 1;
    auto keep = [&](const Bounds& bounds) {
        Fnv1a key;
        // Word by word, the text as one: byte by byte this cost a good part of a sketch.
        key.AddPair(GdiOp::DrawText, m_bkMode).AddPair(m_textColor, m_bkColor);
        key.AddWord(reinterpret_cast<std::uintptr_t>(font.runs));
        key.AddPair(lineHeight, format).AddPair(box.l, box.t).AddPair(box.r, box.b);
        key.AddText(std::wstring_view(text, static_cast<size_t>(count)));
        return Keep(bounds.l - reach, bounds.t - reach, bounds.r + reach, bounds.b + reach,
                    key.Value());
    };
    if (Tracks() && !noClip && (!keep(box) || !m_painter))
        return result;
    layOut();

    struct Placed {
        TextRunCache::Run run;
        int x, y;
    };
    std::vector<Placed> placed;
    bool inside = true;
    placed.reserve(static_cast<size_t>(lines.size()));
    for (int k = 0; k < lines.size(); ++k) {
        Placed p{run(lines[k]), box.l, y0 + k * lineHeight};
        const int w = p.run.width;
        if (format & DT_CENTER)
            p.x = (box.l + box.r - w) / 2;
        else if (format & DT_RIGHT)
            p.x = box.r - w;
        inside =
            inside && p.x >= box.l && p.x + w <= box.r && p.y >= box.t && p.y + lineHeight <= box.b;
        placed.push_back(std::move(p));
    }
    if (Tracks() && noClip) {
        Bounds bounds = box;
        if (!placed.empty()) {
            bounds = Bounds{placed[0].x, placed[0].y, placed[0].x, placed[0].y};
            for (const Placed& p : placed) {
                bounds.l = std::min(bounds.l, p.x);
                bounds.t = std::min(bounds.t, p.y);
                bounds.r = std::max(bounds.r, p.x + p.run.width);
                bounds.b = std::max(bounds.b, p.y + lineHeight);
            }
        }
        if (!keep(bounds) || !m_painter)
            return result;
    }

    // Clipping costs a save and restore of the painter, so it is set only when some text
    // reaches outside the rectangle.
    const bool clip = !(format & DT_NOCLIP) && !inside;
    if (clip) {
        if (box.Width() <= 0 || box.Height() <= 0)
            return result;
        m_painter->save();
        m_painter->setClipRect(QRect(box.l, box.t, box.Width(), box.Height()), Qt::IntersectClip);
    }
    const QColor background = ToQColor(m_bkColor);
    // The painter keeps the text's pen and font from one text to the next; a clip's restore
    // takes them back to what they were before it.
    const PainterText before = m_painterText;
    if (!m_painterText.penSet || m_painterText.penColor != m_textColor) {
        m_painter->setPen(ToQColor(m_textColor));
        m_painterText.penSet = true;
        m_painterText.penColor = m_textColor;
    }
    // A run is drawn in the painter's font.
    SetPainterFont(font);
    for (const Placed& p : placed) {
        if (clip && p.y >= box.b)
            break;
        if (m_bkMode == OPAQUE)
            m_painter->fillRect(p.x, p.y, p.run.width, lineHeight, background);
        m_painter->drawStaticText(QPoint(p.x, p.y), p.run.text);
    }
    if (clip) {
        m_painter->restore();
        m_painterText = before;
    }
    return result;
}

void CDC::SetPainterFont(const Font& font) {
    const Font* wanted = &font == m_font ? nullptr : &font;
    if (m_painterText.font == wanted)
        return;
    m_painter->setFont(font.font);
    m_painterText.font = wanted;
}

int CDC::SetBkMode(int mode) {
    if (m_pRecorder) {
        GdiCall c = StateCall(GdiOp::SetBkMode);
        c.mode = mode;
        Report(c);
    }
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    if (m_pRecorder) {
        GdiCall c = StateCall(GdiOp::SetTextColor);
        c.color = color;
        Report(c);
    }
    COLORREF previous = m_textColor;
    m_textColor = color;
    return previous;
}
