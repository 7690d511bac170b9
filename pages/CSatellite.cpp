// Placeholder: the sky plot and signal bars land with the drawing layer.
#include "pages/CSatellite.h"

#include "res/resource.h"

IMPLEMENT_DYNAMIC(CSatellite, CPropertyPage)

CSatellite::CSatellite() : CPropertyPage(IDD_SATELLITE), m_strFixMode(L"N/A") {}

CSatellite::~CSatellite() = default;

const AFX_MSGMAP* CSatellite::GetThisMessageMap() {
    static const AFX_MSGMAP map(CPropertyPage::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CSatellite::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CSatellite::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_hPenWhite = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    m_hPenGreen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    m_hPenRed = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    m_hBrushGreen = CreateSolidBrush(RGB(0, 255, 0));
    m_hBrushRed = CreateSolidBrush(RGB(255, 0, 0));
    m_nScale = 1;
    return TRUE;
}

void CSatellite::OnPaint() {}

POINT CSatellite::CalcSkyPoint(int) {
    return POINT{};
}

void CSatellite::DrawSatellite(CDC&, int) {}

void CSatellite::DrawSignalBar(CDC&, int) {}
