// The Satellite page's paint with a full sky: 12 satellites in view, most used, 12 bars. The
// paint handler onto an image-backed painter, as a window paint runs it, and the same through
// Qt's whole widget render path; at scale 2 (192 dpi) and 1. With every talker, a multi-GNSS
// sky of 40 satellites in view (four constellations), all on the plot and twelve chosen for
// the bars, their labels fitted. The aim is well under 1 ms.
#include "nmea/FixListener.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SentenceDecoder.h"
#include "pages/CSatellite.h"

#include "platform/FixoraConfig.h"
#include "platform/NativeWindow.h"
#include "platform/UiMetrics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char kLogicalPixels[] = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";

struct Slot {
    const wchar_t *prn, *elevation, *azimuth, *snr;
    BOOL used;
};
const Slot kSky[12] = {
    {L"01", L"32", L"310", L"35", 1}, {L"02", L"05", L"282", L"29", 1},
    {L"04", L"12", L"321", L"31", 1}, {L"05", L"00", L"208", L"22", 0},
    {L"06", L"42", L"269", L"38", 1}, {L"07", L"13", L"070", L"18", 0},
    {L"08", L"60", L"095", L"48", 1}, {L"13", L"42", L"054", L"43", 1},
    {L"15", L"45", L"049", L"41", 1}, {L"17", L"55", L"219", L"43", 1},
    {L"20", L"08", L"141", L"30", 1}, {L"26", L"56", L"176", L"46", 1},
};

// A Satellite page with its window at the given scale and a full table.
class PaintedPage {
public:
    explicit PaintedPage(int scale) {
        FixoraConfig::Instance().SetRegistryValue(
            kLogicalPixels, scale == 2 ? std::optional<DWORD>(192) : std::nullopt);
        UiMetrics::ResetScale();
        m_page.CreatePageWindow(nullptr);
        std::lock_guard<std::mutex> lock(m_page.m_tableLock);
        for (int k = 0; k < 12; ++k) {
            m_page.m_strPrn[k] = kSky[k].prn;
            m_page.m_strElevation[k] = kSky[k].elevation;
            m_page.m_strAzimuth[k] = kSky[k].azimuth;
            m_page.m_strSnr[k] = kSky[k].snr;
            m_page.m_bUsed[k] = kSky[k].used;
        }
        m_page.m_nInView = 12;
        m_page.m_nUsed = 10;
        m_page.m_strFixMode = L"3D";
    }
    ~PaintedPage() {
        m_page.DestroyWindow();
        for (HGDIOBJ obj : {m_page.m_hPenWhite, m_page.m_hPenGreen, m_page.m_hPenRed,
                            m_page.m_hBrushGreen, m_page.m_hBrushRed})
            DeleteObject(obj);
        FixoraConfig::Instance().SetRegistryValue(kLogicalPixels, std::nullopt);
        UiMetrics::ResetScale();
    }
    CSatellite& Page() { return m_page; }
    QWidget* Widget() { return m_page.GetSafeHwnd()->Widget(); }

private:
    CSatellite m_page;
};

// Ten satellites each of GPS, GLONASS, Galileo and BeiDou, eight of each used, decoded into
// the page's table as the parser would with every talker.
void FillMultiGnssSky(CSatellite& page) {
    page.m_bAllTalkers = true;
    InformationTexts info;
    NmeaTargets targets;
    targets.information = &info;
    targets.satellites = &page;
    targets.satelliteLock = &page.m_tableLock;
    targets.allTalkers = true;
    const struct {
        const char* talker;
        int first; // NMEA number of the first satellite
        int systemId;
    } constellations[] = {{"GP", 1, 1}, {"GL", 65, 2}, {"GA", 1, 3}, {"GB", 1, 4}};
    SentenceDecoder::Decode("$GNGGA,120000.00,,,,,1", targets);
    for (const auto& c : constellations) {
        std::string gsa = "$GNGSA,A,3";
        for (int i = 0; i < 12; ++i)
            gsa += i < 8 ? "," + std::to_string(c.first + 2 * i) : ",";
        SentenceDecoder::Decode((gsa + ",1.2,0.7,1.0," + std::to_string(c.systemId)).c_str(),
                                targets);
    }
    for (const auto& c : constellations) {
        for (int m = 1; m <= 3; ++m) {
            std::string gsv = std::string("$") + c.talker + "GSV,3," + std::to_string(m) + ",10";
            for (int i = 4 * (m - 1); i < 4 * m && i < 10; ++i) {
                const int n = c.first + i;
                gsv += "," + std::to_string(n) + "," + std::to_string(5 + (n * 17) % 80) + "," +
                       std::to_string((n * 53) % 360) + "," + std::to_string(15 + (n * 7) % 35);
            }
            SentenceDecoder::Decode((gsv + ",1").c_str(), targets);
        }
    }
}

void BM_SatellitePaintHandler(benchmark::State& state) {
    PaintedPage p(static_cast<int>(state.range(0)));
    if (state.range(1) != 0)
        FillMultiGnssSky(p.Page());
    QWidget* w = p.Widget();
    QImage image(w->size(), QImage::Format_RGB32);
    NativeWindow* native = p.Page().GetSafeHwnd();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(w->font());
        native->SetActivePainter(&painter);
        p.Page().OnPaint();
        native->SetActivePainter(nullptr);
    }
    benchmark::DoNotOptimize(image.constBits());
}
// Arguments: the scale, and 1 for the 40-satellite multi-GNSS sky.
BENCHMARK(BM_SatellitePaintHandler)
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_SatelliteWidgetRender(benchmark::State& state) {
    PaintedPage p(static_cast<int>(state.range(0)));
    if (state.range(1) != 0)
        FillMultiGnssSky(p.Page());
    QWidget* w = p.Widget();
    QImage image(w->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        w->render(&painter);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_SatelliteWidgetRender)
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    UiMetrics::LoadFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
