/*
 * Wraps one real page and its window so that tests can fill its satellite table and then look at
 * what a paint does. The constructor makes the window, SetTable writes the table under the page's
 * lock, and PaintCalls or Grab forces a paint through the page's widget. PaintCalls is Grab with a
 * recorder listening around it. The free functions pick calls out of such a recording and let the
 * test framework compare and print rectangles and points.
 */
#include "pages/SatelliteTestPage.h"

#include "platform/NativeWindow.h"
#include "platform/RecordingDC.h"

#include <QPixmap>
#include <QWidget>

SatelliteTestPage::SatelliteTestPage(int width, int height) : m_page(new CSatellite) {
    m_page->CreatePageWindow(nullptr);
    QWidget* w = Widget();
    // With both sizes 0 the widget is left alone; with one of them 0 that side keeps its present
    // size.
    if (w && (width || height))
        w->setFixedSize(width ? width : w->width(), height ? height : w->height());
}

SatelliteTestPage::~SatelliteTestPage() {
    // The window goes before the pens and brushes, so no paint of it can follow that would use a
    // deleted one.
    m_page->DestroyWindow();
    for (HGDIOBJ* obj : {&m_page->m_hPenWhite, &m_page->m_hPenGreen, &m_page->m_hPenRed,
                         &m_page->m_hBrushGreen, &m_page->m_hBrushRed}) {
        if (*obj)
            DeleteObject(*obj);
        *obj = nullptr;
    }
}

QWidget* SatelliteTestPage::Widget() const {
    HWND h = m_page->GetSafeHwnd();
    return h ? h->Widget() : nullptr;
}

void SatelliteTestPage::SetTable(const std::vector<SatelliteSlot>& satellites, int inView, int used,
                                 const wchar_t* fixMode) {
    std::lock_guard<std::mutex> lock(m_page->m_tableLock);
    // Entries past kSlots are dropped, and slots past the end of the list keep their former texts.
    // The counts are stored as given, not derived from the list, so a test can make them disagree.
    for (size_t k = 0; k < satellites.size() && k < CSatellite::kSlots; ++k) {
        m_page->m_strPrn[k] = satellites[k].prn;
        m_page->m_strElevation[k] = satellites[k].elevation;
        m_page->m_strAzimuth[k] = satellites[k].azimuth;
        m_page->m_strSnr[k] = satellites[k].snr;
        m_page->m_bUsed[k] = satellites[k].used;
    }
    m_page->m_nInView = inView;
    m_page->m_nUsed = used;
    m_page->m_strFixMode = fixMode;
}

std::vector<GdiCall> SatelliteTestPage::PaintCalls() {
    RecordingDC recorder;
    recorder.Listen(true);
    // The image is thrown away; grabbing is what makes the widget paint while the recorder
    // listens.
    Grab();
    recorder.Listen(false);
    return recorder.Calls();
}

QImage SatelliteTestPage::Grab() {
    QWidget* w = Widget();
    // Without a widget the result is a null image, and PaintCalls then has no paint to record.
    return w ? w->grab().toImage() : QImage();
}

std::vector<GdiCall> CallsOf(const std::vector<GdiCall>& calls, GdiOp op) {
    std::vector<GdiCall> out;
    for (const GdiCall& c : calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

std::vector<std::wstring> TextsOf(const std::vector<GdiCall>& calls) {
    std::vector<std::wstring> out;
    for (const GdiCall& c : calls)
        if (c.op == GdiOp::DrawText)
            out.push_back(c.text);
    return out;
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

void PrintTo(const POINT& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
