#include "pages/CSatellite.h"

#include "app/CFixoraApp.h"
#include "res/resource.h"

#include "nmea/NmeaSettings.h"
#include "platform/Fnv1a.h"
#include "platform/RegistryApi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CSatellite, CPropertyPage)

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kRed = RGB(255, 0, 0);

// The display setting that doubles every fixed distance on a high-resolution screen.
constexpr DWORD kHighDpi = 192;

// Degrees to radians with the handset's value of pi, 3.14159; marker positions depend on it
// to the pixel.
constexpr double kDegToRad = 0.01745327777777778;

// Sky plot, in unscaled pixels: room above the outer ring for the used count and "N".
constexpr int kPlotTop = 20;
constexpr int kRings = 4;
constexpr int kMarkerFraction = 8; // a marker's radius is an eighth of the plot's

// The compass letters' rectangles, placed from the point where the axis meets the outer ring.
struct CompassLetter {
    const wchar_t* text;
    int dirX, dirY; // which end of which axis, in radii from the centre
    int left, top, right, bottom;
    UINT align;
};
constexpr CompassLetter kCompass[] = {
    {L"N", 0, -1, -6, -18, 6, -6, DT_CENTER},
    {L"S", 0, 1, -6, 5, 6, 17, DT_CENTER},
    {L"W", -1, 0, -17, -6, -5, 6, DT_LEFT},
    {L"E", 1, 0, 6, -6, 18, 6, DT_RIGHT},
};

// Signal bars, in unscaled pixels; the bars keep these places whatever the page's size.
constexpr int kBarPitch = 20;
constexpr int kBarLeft = 2;
constexpr int kBarRight = 17;
constexpr int kBarTop = 185;
constexpr int kBarBottom = 230;
constexpr int kSnrRowTop = 200;
constexpr int kSnrRowBottom = 212;
constexpr int kPrnRowBottom = 242;
constexpr int kFullBar = 45; // dB-Hz that fill the frame; one dB-Hz is one unscaled pixel

// Values read from the receiver are not limited; far-off results stay far off the page
// without overflowing the arithmetic that follows.
constexpr long long kOffPage = 1 << 24;

LONG Pixel(long long v) {
    return static_cast<LONG>(std::clamp(v, -kOffPage, kOffPage));
}

LONG Truncated(double v) {
    return static_cast<LONG>(
        std::clamp(v, -static_cast<double>(kOffPage), static_cast<double>(kOffPage)));
}

} // namespace

CSatellite::CSatellite() : CPropertyPage(IDD_SATELLITE) {
    m_bAllTalkers = NmeaSettings::Instance().TalkersSetting() == Talkers::Any;
}

// The five drawing objects are the sheet's to delete, at its tear-down.
CSatellite::~CSatellite() = default;

const AFX_MSGMAP* CSatellite::GetThisMessageMap() {
    static const AFX_MSGMAP map(CPropertyPage::GetThisMessageMap(),
                                {
                                    ON_WM_PAINT(&CSatellite::OnPaint),
                                });
    return &map;
}

const AFX_MSGMAP* CSatellite::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CSatellite::OnInitDialog() {
    CPropertyPage::OnInitDialog();

    m_hPenWhite = CreatePen(PS_SOLID, 1, kWhite);
    m_hPenGreen = CreatePen(PS_SOLID, 1, kGreen);
    m_hPenRed = CreatePen(PS_SOLID, 1, kRed);
    m_hBrushGreen = CreateSolidBrush(kGreen);
    m_hBrushRed = CreateSolidBrush(kRed);

    // The system does not scale a high-resolution-aware program, so the page doubles its
    // own fixed distances on a 192-dpi display; anything else, a missing value included,
    // leaves them single.
    DWORD logicalPixels = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE", L"LogicalPixelsX",
                                  &logicalPixels);
    m_nScale = (hr == S_OK && logicalPixels == kHighDpi) ? 2 : 1;
    return TRUE;
}

void CSatellite::CopyTable() {
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_paint.CopyInUse(*this);
}

bool CSatellite::DrawingKeyNow(std::uint64_t* key) {
    std::lock_guard<std::mutex> lock(m_tableLock);
    *key = DrawingKeyOf(*this);
    return true;
}

bool CSatellite::DrawingKeyDrawn(std::uint64_t* key) {
    *key = DrawingKeyOf(m_paint);
    return true;
}

// In the any-talker layout, the key is of what a drawing shows of the table as the page
// chooses it: every satellite in view where it stands, used or not, and the bars' satellites
// with their SNR texts. A change that no drawing shows (the SNR of a satellite no bar shows)
// then changes no key.
std::uint64_t CSatellite::DrawingKeyOf(const SatelliteTable& table) {
    Fnv1a key;
    key.AddWord(static_cast<std::uint64_t>(m_nScale));
    if (!table.m_bAllTalkers)
        return key.AddWord(table.DrawnKey()).Value();
    auto satellite = [](const Shown& s) {
        const SatelliteKey& k = s.satellite->key;
        return static_cast<std::uint64_t>(k.constellation) << 8 | k.number |
               (s.used ? 1u << 16 : 0u);
    };
    key.AddText(table.m_strFixMode.Str()).AddWord(static_cast<std::uint64_t>(table.m_nUsed));
    table.SatellitesInView(m_keyInView);
    SatelliteTable::ChooseBars(m_keyInView, m_keyBars);
    key.AddWord(m_keyInView.size());
    for (const Shown& s : m_keyInView)
        key.AddWord(satellite(s))
            .AddText(s.satellite->elevation.Str())
            .AddText(s.satellite->azimuth.Str());
    key.AddWord(m_keyBars.size());
    for (const Shown& s : m_keyBars)
        key.AddWord(satellite(s)).AddText(s.satellite->snr.Str());
    return key.Value();
}

const SatelliteTable& CSatellite::TableToDraw() {
    if (!m_bPainting)
        CopyTable();
    return m_paint;
}

// The whole page, every time, straight onto the window: white ground, sky plot, markers,
// then the signal bars over anything of the plot that reaches down to them.
void CSatellite::OnPaint() {
    Default();
    CDC* pDC = GetDC();
    if (!pDC)
        return;
    CDC& dc = *pDC;
    CopyTable();
    m_bPainting = true;
    const int s = m_nScale;

    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left;

    HGDIOBJ oldPen = dc.SelectObject(m_hPenWhite);
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
    dc.SelectObject(oldPen);

    dc.SetBkMode(TRANSPARENT);

    // The plot follows the page's width; only its distance from the top is fixed.
    m_nRadius = (3 * width) / 10;
    m_nCenterX = width / 2;
    m_nCenterY = kPlotTop * s + m_nRadius;
    const int R = m_nRadius, cx = m_nCenterX, cy = m_nCenterY;

    // Largest first: each smaller white disc covers the inside of the larger, leaving four
    // circles, the horizon and elevations 22.5, 45 and 67.5 degrees.
    for (int n = kRings; n >= 1; --n) {
        const int h = (n * R) / kRings;
        dc.Ellipse(cx - h, cy - h, cx + h, cy + h);
    }

    m_ptAxis[0] = POINT{cx, cy - R};
    m_ptAxis[1] = POINT{cx, cy + R};
    dc.Polyline(m_ptAxis, 2);
    m_ptAxis[0] = POINT{cx - R, cy};
    m_ptAxis[1] = POINT{cx + R, cy};
    dc.Polyline(m_ptAxis, 2);

    for (const CompassLetter& c : kCompass) {
        const int ax = cx + c.dirX * R, ay = cy + c.dirY * R;
        RECT rc{ax + c.left * s, ay + c.top * s, ax + c.right * s, ay + c.bottom * s};
        dc.DrawText(c.text, -1, &rc, c.align | DT_TOP | DT_SINGLELINE);
    }

    // Made without a formatter, which costs more than the rest of the text's handling on every
    // repaint.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, m_paint.m_nUsed).ptr;
    std::wstring usedText = L"Satellites Used: ";
    usedText.append(static_cast<const char*>(digits), end);
    const CString used(std::move(usedText));
    RECT usedRect{2 * s, cy - R - 18 * s, cx - 5 * s, cy - R - 6 * s};
    dc.DrawText(used, &usedRect, DT_LEFT | DT_TOP);

    CString mode = CString(L"Mode 2: ") + m_paint.m_strFixMode;
    RECT modeRect{2 * s, cy + R - 10 * s, cx - 5 * s, cy + R + 17 * s};
    dc.DrawText(mode, &modeRect, DT_LEFT | DT_TOP | DT_WORDBREAK);

    if (m_paint.m_bAllTalkers) {
        DrawAllTalkers(dc);
    } else {
        // The receiver may count more satellites in view than the table holds.
        for (int i = 0; i < m_paint.m_nInView && i < kSlots; ++i)
            DrawSatellite(dc, i);
        for (int i = 0; i < kSlots; ++i)
            DrawSignalBar(dc, i);
    }

    m_bPainting = false;
    ReleaseDC(pDC);
}

POINT CSatellite::CalcSkyPoint(int i) {
    if (i < 0 || i >= kSlots)
        return POINT{m_nCenterX, m_nCenterY};
    const SatelliteTable& t = TableToDraw();
    return SkyPoint(t.m_strElevation[i], t.m_strAzimuth[i]);
}

// Elevation 90 is the centre and 0 the outer ring; azimuth 0 (north) is straight up and the
// angle runs clockwise, east to the right.
POINT CSatellite::SkyPoint(const CString& elevation, const CString& azimuth) const {
    const int el = CFixoraApp::CStringToInt(elevation);
    const int az = CFixoraApp::CStringToInt(azimuth);
    const long long d = ((90LL - el) * m_nRadius) / 90;
    const double theta = (static_cast<double>(az) + 270) * kDegToRad;
    const double x = static_cast<double>(d) * std::cos(theta) + m_nCenterX;
    const double y = static_cast<double>(d) * std::sin(theta) + m_nCenterY;
    return POINT{Truncated(x), Truncated(y)};
}

void CSatellite::DrawSatellite(CDC& dc, int i) {
    if (i < 0 || i >= kSlots)
        return;
    const SatelliteTable& t = TableToDraw();
    if (t.m_strPrn[i].IsEmpty())
        return;
    DrawMarker(dc, SkyPoint(t.m_strElevation[i], t.m_strAzimuth[i]), t.m_bUsed[i] == 1,
               t.m_strPrn[i]);
}

// A disc of an eighth of the plot's radius, green when used in the fix, red otherwise, the
// label centred over it in black.
void CSatellite::DrawMarker(CDC& dc, POINT p, bool used, const CString& label) {
    HGDIOBJ oldBrush = dc.SelectObject(used ? m_hBrushGreen : m_hBrushRed);
    HGDIOBJ oldPen = dc.SelectObject(used ? m_hPenGreen : m_hPenRed);

    const int r = m_nRadius / kMarkerFraction;
    dc.Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);

    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);

    RECT box{p.x - r, p.y - r, p.x + r, p.y + r};
    dc.DrawText(label, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CSatellite::DrawLabel(CDC& dc, const CString& label, RECT* box, UINT format, int fontPixels) {
    HGDIOBJ oldFont = fontPixels > 0 ? dc.SelectObject(LabelFont(fontPixels)) : nullptr;
    dc.DrawText(label, box, format);
    if (oldFont)
        dc.SelectObject(oldFont);
}

// Bar i: its frame, the SNR as a filled height (green when the satellite is used in the fix),
// the SNR text inside the frame and the PRN under it; "0" and "#" for a slot not in view.
void CSatellite::DrawSignalBar(CDC& dc, int i) {
    if (i < 0 || i >= kSlots)
        return;
    const SatelliteTable& t = TableToDraw();
    Bar bar{nullptr, nullptr, t.m_bUsed[i] == 1, false};
    if (i < t.m_nInView) {
        bar.label = &t.m_strPrn[i];
        bar.snr = &t.m_strSnr[i];
    }
    DrawBar(dc, i, bar);
}

void CSatellite::DrawBar(CDC& dc, int i, const Bar& bar) {
    const int s = m_nScale;
    const int left = s * (kBarPitch * i + kBarLeft);
    const int right = s * (kBarPitch * i + kBarRight);
    const bool inView = bar.label != nullptr;

    dc.Rectangle(left, kBarTop * s, right, kBarBottom * s);

    if (inView && !bar.snr->IsEmpty()) {
        int v = CFixoraApp::CStringToInt(*bar.snr);
        if (v > kFullBar)
            v = kFullBar;
        // Below 1 there is nothing to fill: a negative value would reach under the frame.
        if (v >= 1) {
            HGDIOBJ oldBrush = dc.SelectObject(bar.used ? m_hBrushGreen : m_hBrushRed);
            dc.Rectangle(left, Pixel(s * (kBarBottom - static_cast<long long>(v))), right,
                         kBarBottom * s);
            dc.SelectObject(oldBrush);
        }
    }

    RECT prnRow{left, kBarBottom * s, right, kPrnRowBottom * s};
    if (inView && bar.labelled) {
        DrawLabel(dc, *bar.label, &prnRow, DT_CENTER | DT_TOP | DT_SINGLELINE, bar.fontPixels);
    } else if (inView) {
        dc.DrawText(*bar.label, &prnRow, DT_LEFT | DT_TOP | DT_SINGLELINE);
    } else {
        dc.DrawText(L"#", -1, &prnRow, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }

    RECT snrRow{left, kSnrRowTop * s, right, kSnrRowBottom * s};
    if (inView)
        dc.DrawText(*bar.snr, &snrRow, DT_LEFT | DT_TOP | DT_SINGLELINE);
    else
        dc.DrawText(L"0", -1, &snrRow, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

void CSatellite::DrawAllTalkers(CDC& dc) {
    m_paint.SatellitesInView(m_inView);
    SatelliteTable::ChooseBars(m_inView, m_bars);
    // One size for the markers' labels and one for the bars', each the largest at which the
    // widest label fits: labels shrunk one by one would come out in uneven sizes.
    const int markerWidth = 2 * (m_nRadius / kMarkerFraction);
    const int barWidth = m_nScale * (kBarRight - kBarLeft);
    std::vector<CString> markerLabels;
    markerLabels.reserve(m_inView.size());
    for (const Shown& sat : m_inView)
        markerLabels.push_back(Label(sat.satellite->key));
    const int markerFont = CommonSize(dc, m_markerFit, std::move(markerLabels), markerWidth);
    std::vector<CString> barLabels;
    for (size_t i = 0; i < m_bars.size() && i < static_cast<size_t>(kSlots); ++i)
        barLabels.push_back(Label(m_bars[i].satellite->key));
    const int barFont = CommonSize(dc, m_barFit, std::move(barLabels), barWidth);
    const std::vector<CString>& shownBarLabels = m_barFit.labels;
    // The markers draw nothing else in a font: theirs is selected once for all of them.
    HGDIOBJ oldFont = markerFont > 0 ? dc.SelectObject(LabelFont(markerFont)) : nullptr;
    for (size_t i = 0; i < m_inView.size(); ++i) {
        const Shown& sat = m_inView[i];
        DrawMarker(dc, SkyPoint(sat.satellite->elevation, sat.satellite->azimuth), sat.used,
                   m_markerFit.labels[i]);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
    for (int i = 0; i < kSlots; ++i) {
        if (static_cast<size_t>(i) < shownBarLabels.size()) {
            const Shown& sat = m_bars[static_cast<size_t>(i)];
            DrawBar(dc, i,
                    Bar{&shownBarLabels[static_cast<size_t>(i)], &sat.satellite->snr, sat.used,
                        true, barFont});
        } else {
            DrawBar(dc, i, Bar{nullptr, nullptr, false, true});
        }
    }
}

HFONT CSatellite::LabelFont(int pixels) {
    std::unique_ptr<CFont>& font = m_labelFonts[pixels];
    if (!font) {
        font = std::make_unique<CFont>();
        LOGFONT description = m_labelBase;
        description.lfHeight = -pixels;
        font->CreateFontIndirect(&description);
    }
    return *font;
}

int CSatellite::FittingSize(CDC& dc, const CString& text, int width) {
    int pixels = -m_labelBase.lfHeight;
    // Smaller than this no label is readable: it is then clipped rather than shrunk further.
    constexpr int kSmallestFont = 6;
    while (pixels > kSmallestFont) {
        HGDIOBJ oldFont = dc.SelectObject(LabelFont(pixels));
        const LONG textWidth = dc.GetTextExtent(text).cx;
        dc.SelectObject(oldFont);
        if (textWidth <= width)
            break;
        --pixels;
    }
    return pixels;
}

int CSatellite::CommonSize(CDC& dc, FittedLabels& fit, std::vector<CString>&& labels, int width) {
    // The sizes start from the page's own font; without one (no window) the labels keep it.
    LOGFONT base;
    CFont* pageFont = GetFont();
    if (!pageFont || !pageFont->GetLogFont(&base) || base.lfHeight >= 0)
        return 0;
    if (std::memcmp(&base, &m_labelBase, sizeof base) != 0) {
        m_labelFonts.clear();
        m_labelFits.clear();
        m_labelBase = base;
    }
    const int basePixels = -base.lfHeight;
    if (width == fit.width && basePixels == fit.basePixels && labels == fit.labels)
        return fit.pixels;
    // The bars' labels change order with the signals; each label's own size is worked out
    // once for each width.
    if (m_labelFits.size() > kMostLabelFits)
        m_labelFits.clear();
    int pixels = 0;
    for (const CString& label : labels) {
        auto [it, added] = m_labelFits.try_emplace({std::wstring(label.GetString()), width}, 0);
        if (added)
            it->second = FittingSize(dc, label, width);
        pixels = pixels == 0 ? it->second : std::min(pixels, it->second);
    }
    fit.labels = std::move(labels);
    fit.width = width;
    fit.basePixels = basePixels;
    fit.pixels = pixels;
    return pixels;
}
