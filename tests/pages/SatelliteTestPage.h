#pragma once
// A Satellite page with a window of its own, outside any sheet and at any size, so that a
// real paint (GetDC in the page's paint handler) can be recorded call by call or grabbed as
// pixels. Torn down as the sheet does it: the five drawing objects, then the window and page.
#include "pages/CSatellite.h"
#include "platform/GdiCall.h"

#include <QImage>

#include <memory>
#include <ostream>
#include <vector>

class QWidget;

struct SatelliteSlot {
    const wchar_t* prn;
    const wchar_t* elevation;
    const wchar_t* azimuth;
    const wchar_t* snr;
    BOOL used;
};

class SatelliteTestPage {
public:
    // A width or height of 0 keeps the size the dialog template gives.
    explicit SatelliteTestPage(int width = 0, int height = 0);
    ~SatelliteTestPage();
    SatelliteTestPage(const SatelliteTestPage&) = delete;
    SatelliteTestPage& operator=(const SatelliteTestPage&) = delete;

    CSatellite& Page() { return *m_page; }
    QWidget* Widget() const;

    // Fills satellites 0 on, and the counts and fix mode, under the table lock as the parser does.
    void SetTable(const std::vector<SatelliteSlot>& satellites, int inView, int used = 0,
                  const wchar_t* fixMode = L"3D");

    // One paint of the window, as the calls it made and as the pixels it left.
    std::vector<GdiCall> PaintCalls();
    QImage Grab();

private:
    std::unique_ptr<CSatellite> m_page;
};

// Views of a recorded paint.
std::vector<GdiCall> CallsOf(const std::vector<GdiCall>& calls, GdiOp op);
std::vector<std::wstring> TextsOf(const std::vector<GdiCall>& calls);

bool operator==(const RECT& a, const RECT& b);
bool operator==(const POINT& a, const POINT& b);
void PrintTo(const RECT& r, std::ostream* os);
void PrintTo(const POINT& p, std::ostream* os);
