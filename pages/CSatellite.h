#pragma once
// The Satellite page: the sky plot of the satellites in view and twelve signal bars, painted
// from the satellite table that the parser fills on the reader thread. The parser holds
// m_tableLock while it writes the table; a paint copies the table under the same lock and
// draws from the copy, so it never reads a text half-replaced and never blocks the reader
// for longer than a copy.
#include "platform/CDC.h"
#include "platform/CPropertyPage.h"
#include "platform/GdiApi.h"

#include <mutex>

class CSatellite : public CPropertyPage {
    DECLARE_DYNAMIC(CSatellite)
public:
    static constexpr int kSlots = 12;

    CSatellite();
    ~CSatellite() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    BOOL OnInitDialog() override;
    void OnPaint();
    POINT CalcSkyPoint(int i);
    void DrawSatellite(CDC& dc, int i);
    void DrawSignalBar(CDC& dc, int i);

    int m_nCenterX = 0;
    int m_nCenterY = 0;
    POINT m_ptAxis[2] = {};
    CString m_strPrn[kSlots];
    CString m_strElevation[kSlots];
    CString m_strAzimuth[kSlots];
    CString m_strSnr[kSlots];
    CString m_strUsedPrn[kSlots];
    CString m_strFixMode;
    int m_nScale = 1;
    int m_nInView = 0;
    int m_nUsed = 0;
    int m_nRadius = 0;
    BOOL m_bUsed[kSlots] = {};
    HPEN m_hPenWhite = nullptr;
    HPEN m_hPenGreen = nullptr;
    HPEN m_hPenRed = nullptr;
    HBRUSH m_hBrushGreen = nullptr;
    HBRUSH m_hBrushRed = nullptr;

    // Guards the table (texts, counts, flags and fix mode) between parser and paint.
    std::mutex m_tableLock;

private:
    // The table as one paint sees it, copied under m_tableLock when the paint starts.
    struct PaintTable {
        CString prn[kSlots];
        CString elevation[kSlots];
        CString azimuth[kSlots];
        CString snr[kSlots];
        BOOL used[kSlots] = {};
        CString fixMode;
        int inView = 0;
        int usedCount = 0;
    };
    // The copy to draw from: the paint's own while it runs; a fresh one for a drawing call
    // made outside a paint.
    const PaintTable& TableToDraw();
    void CopyTable();
    POINT SkyPoint(const PaintTable& table, int i) const;

    PaintTable m_paint;
    bool m_bPainting = false;
};
