#pragma once
// The Satellite page: the sky plot of the satellites in view and twelve signal bars, painted
// from the satellite table that the parser fills on the reader thread. The parser holds
// m_tableLock while it writes the table; a paint copies the table under the same lock and
// draws from the copy, so it never reads a text half-replaced and never blocks the reader
// for longer than a copy.
#include "nmea/SatelliteTable.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPropertyPage.h"
#include "platform/GdiApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CSatellite : public CPropertyPage, public SatelliteTable {
    DECLARE_DYNAMIC(CSatellite)
public:
    // The table's layout starts from the talkers setting; under "auto" the parser changes it
    // when the receiver's talkers are known (and then fills it afresh).
    CSatellite();
    ~CSatellite() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    BOOL OnInitDialog() override;
    void OnPaint();
    // The page draws from its table and its scale alone (besides its size and font).
    bool DrawingKeyNow(std::uint64_t* key) override;
    bool DrawingKeyDrawn(std::uint64_t* key) override;
    POINT CalcSkyPoint(int i);
    void DrawSatellite(CDC& dc, int i);
    void DrawSignalBar(CDC& dc, int i);

    int m_nCenterX = 0;
    int m_nCenterY = 0;
    POINT m_ptAxis[2] = {};
    int m_nScale = 1;
    int m_nRadius = 0;
    HPEN m_hPenWhite = nullptr;
    HPEN m_hPenGreen = nullptr;
    HPEN m_hPenRed = nullptr;
    HBRUSH m_hBrushGreen = nullptr;
    HBRUSH m_hBrushRed = nullptr;

    // Guards the table (texts, counts, flags and fix mode) between parser and paint.
    std::mutex m_tableLock;

private:
    // What one bar shows: nullptr texts for a bar with no satellite ("#" and "0").
    struct Bar {
        const CString* label;
        const CString* snr;
        bool used;
        bool labelled;      // any-talker labels such as G05, centred in the bar
        int fontPixels = 0; // the labels' size, fitted to the bar's width; 0: the page's
    };
    // The copy to draw from: the paint's own while it runs; a fresh one for a drawing call
    // made outside a paint.
    const SatelliteTable& TableToDraw();
    void CopyTable();
    // The key of a drawing of table, with what else of the page it follows.
    std::uint64_t DrawingKeyOf(const SatelliteTable& table);
    POINT SkyPoint(const CString& elevation, const CString& azimuth) const;
    // The label in the font selected into dc.
    void DrawMarker(CDC& dc, POINT p, bool used, const CString& label);
    // Text in the page's font at the given size (0: the page's font as it is).
    void DrawLabel(CDC& dc, const CString& label, RECT* box, UINT format, int fontPixels);
    void DrawBar(CDC& dc, int i, const Bar& bar);
    // The any-talker layout: every satellite in view on the plot, the twelve chosen as bars.
    void DrawAllTalkers(CDC& dc);
    // The page's font at a size of pixels, made the first time it is asked for.
    HFONT LabelFont(int pixels);
    // The largest font size, from the page's down, at which text fits width pixels.
    int FittingSize(CDC& dc, const CString& text, int width);
    // The one size at which every label fits width: worked out again only when the labels,
    // the width or the page's font change, not on every paint.
    struct FittedLabels {
        std::vector<CString> labels;
        int width = -1;
        int basePixels = -1;
        int pixels = 0;
    };
    int CommonSize(CDC& dc, FittedLabels& fit, std::vector<CString>&& labels, int width);

    SatelliteTable m_paint;
    bool m_bPainting = false;
    std::vector<Shown> m_inView;
    std::vector<Shown> m_bars;
    std::vector<Shown> m_keyInView; // the same, for a drawing key
    std::vector<Shown> m_keyBars;
    FittedLabels m_markerFit;
    FittedLabels m_barFit;
    // The page's font as the labels' sizes start from it, and the sizes made of it so far.
    LOGFONT m_labelBase{};
    std::map<int, std::unique_ptr<CFont>> m_labelFonts;
    // Each label's fitting size in the page's font, by label and width.
    std::map<std::pair<std::wstring, int>, int> m_labelFits;
    static constexpr size_t kMostLabelFits = 1024;
};
