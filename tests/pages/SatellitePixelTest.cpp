// The Satellite page as it reaches the screen, on the real sheet: a few pixels of a grabbed
// page catch wrong colours and wrong layering (what is painted over what), and labels that do
// not fit their bars. With FIXORA_SCREENSHOT_DIR set, also writes the README's pictures of the
// sheet on its Satellite tab showing a second of the simulated receiver's sky, and a second of
// its multi-GNSS sky, at scale 1 and 2.
#include "pages/SatelliteTestPage.h"
#include "pages/ScopedLogicalPixels.h"
#include "pages/ScopedTalkers.h"
#include "support/SheetHarness.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "platform/NativeWindow.h"
#include "platform/SheetDialog.h"
#include "platform/UiThread.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

QWidget* PageWidgetOf(CMainSheet& sheet) {
    HWND h = sheet.m_pSatellite->GetSafeHwnd();
    return h ? h->Widget() : nullptr;
}

void Fill(CSatellite& page, const std::vector<SatelliteSlot>& table, int inView, int used) {
    std::lock_guard<std::mutex> lock(page.m_tableLock);
    for (size_t k = 0; k < table.size(); ++k) {
        page.m_strPrn[k] = table[k].prn;
        page.m_strElevation[k] = table[k].elevation;
        page.m_strAzimuth[k] = table[k].azimuth;
        page.m_strSnr[k] = table[k].snr;
        page.m_bUsed[k] = table[k].used;
    }
    page.m_nInView = inView;
    page.m_nUsed = used;
}

// Slot 0: used, 45 up in the north-east; slot 1: not used, at the zenith over the cross.
const std::vector<SatelliteSlot> kProbeTable = {{L"5", L"45", L"45", L"40", 1},
                                                {L"8", L"90", L"0", L"30", 0}};

// Grabs the Satellite tab of a running sheet at the current display scale.
QImage GrabSatellitePage(const std::vector<SatelliteSlot>& table, int inView, int used) {
    QImage image;
    RunMainSheet([&](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        Fill(*sheet.m_pSatellite, table, inView, used);
        if (QWidget* w = PageWidgetOf(sheet))
            image = w->grab().toImage();
    });
    return image;
}

TEST(SatellitePixels, ColoursAndLayersAtScaleOne) {
    ScopedLogicalPixels dpi(std::nullopt);
    const QImage img = GrabSatellitePage(kProbeTable, 2, 1);
    ASSERT_EQ(img.width(), 240);

    EXPECT_EQ(img.pixel(225, 150), kWhite) << "white ground";
    EXPECT_EQ(img.pixel(230, 20), kWhite);

    // The outer ring where row 60 meets it, x = 120 - sqrt(72^2 - 32^2) = 55.5.
    int x = 0;
    while (x < 120 && img.pixel(x, 60) == kWhite)
        ++x;
    EXPECT_NEAR(x, 55.5, 1.5);
    EXPECT_EQ(img.pixel(x, 60), kBlack) << "rings in the black default pen";

    // The red marker at the centre lies over both axes.
    EXPECT_EQ(img.pixel(120, 85), kRed) << "over the vertical axis";
    EXPECT_EQ(img.pixel(113, 92), kRed) << "over the horizontal axis";
    EXPECT_EQ(img.pixel(120, 80), kBlack) << "the axis beyond the marker";
    EXPECT_EQ(img.pixel(145, 59), kGreen) << "used satellite";

    // Bars: green fill of the used slot, red of the other, black frames, white empty ones.
    EXPECT_EQ(img.pixel(9, 222), kGreen);
    EXPECT_EQ(img.pixel(14, 195), kGreen);
    EXPECT_EQ(img.pixel(9, 188), kWhite) << "above a fill of 40";
    EXPECT_EQ(img.pixel(29, 222), kRed);
    EXPECT_EQ(img.pixel(2, 188), kBlack);
    EXPECT_EQ(img.pixel(9, 229), kBlack) << "frame bottom";
    EXPECT_EQ(img.pixel(49, 222), kWhite) << "slot 2 is not in view";
}

TEST(SatellitePixels, ColoursAndLayersAtScaleTwo) {
    ScopedLogicalPixels dpi(192);
    const QImage img = GrabSatellitePage(kProbeTable, 2, 1);
    ASSERT_EQ(img.width(), 480);
    EXPECT_EQ(img.pixel(450, 300), kWhite);
    EXPECT_EQ(img.pixel(240, 170), kRed) << "marker of radius 18 over the axis at (240, 184)";
    EXPECT_EQ(img.pixel(18, 444), kGreen);
    EXPECT_EQ(img.pixel(58, 444), kRed);
    EXPECT_EQ(img.pixel(4, 376), kBlack);
    EXPECT_EQ(img.pixel(18, 376), kWhite) << "a fill of 40 stops 10 px under the top";
}

TEST(SatellitePixels, BarsArePaintedOverAPlotThatReachesDownToThem) {
    // 320 px wide: R = 96, centre (160, 116), the outer ring down to y = 211.
    SatelliteTestPage t(320);
    const QImage img = t.Grab();
    EXPECT_EQ(img.pixel(160, 205), kBlack) << "the axis between bars 7 and 8";
    EXPECT_EQ(img.pixel(165, 211), kWhite) << "the ring hidden inside bar 8's frame";
    EXPECT_EQ(img.pixel(162, 211), kBlack) << "bar 8's frame";
}

// One second of fixora-receiver --seed 3: 12 satellites in view, 10 used, two not tracked.
const char* const kSimulatedSky[] = {
    "$GPGSA,A,3,01,02,04,06,08,13,15,17,20,26,,,1.5,0.9,1.2*33",
    "$GPGSV,3,1,12,01,32,310,35,02,05,282,29,04,12,321,31,05,00,208,*72",
    "$GPGSV,3,2,12,06,42,269,38,07,13,070,,08,60,095,48,13,42,054,43*73",
    "$GPGSV,3,3,12,15,45,049,41,17,55,219,43,20,08,141,30,26,56,176,46*74",
};

TEST(SatelliteScreenshot, WritesThePageAtScaleOneAndTwo) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "FIXORA_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(dir)));
    for (int scale : {1, 2}) {
        ScopedLogicalPixels dpi(scale == 2 ? std::optional<DWORD>(192) : std::nullopt);
        QImage image;
        RunMainSheet([&](CMainSheet& sheet) {
            SelectTab(sheet, 2);
            for (const char* s : kSimulatedSky)
                theApp.ParseSentence(s);
            UiThread::ProcessPending();
            image = sheet.Dialog()->grab().toImage();
        });
        ASSERT_EQ(image.width(), 240 * scale);
        const QString path = QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QString("satellite-sky-scale%1.png").arg(scale));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// A GP receiver's second, its fix sentences first as such a receiver sends them.
const char* const kGpSecond[] = {
    "$GPGGA,120000.000,3723.2475,N,12158.3416,W,1,10,0.9,23.7,M,0.0,M,,0000*4D",
    "$GPRMC,120000.000,A,3723.2475,N,12158.3416,W,0.02,31.66,010624,,,A*40",
    kSimulatedSky[0],
    kSimulatedSky[1],
    kSimulatedSky[2],
    kSimulatedSky[3],
};

// The Information and Satellite tabs after a GP receiver's second, at both scales.
std::vector<QImage> GrabGpSecond(const char* talkers) {
    ScopedTalkers chosen(talkers);
    std::vector<QImage> images;
    for (int scale : {1, 2}) {
        ScopedLogicalPixels dpi(scale == 2 ? std::optional<DWORD>(192) : std::nullopt);
        RunMainSheet([&](CMainSheet& sheet) {
            for (int tab : {1, 2}) {
                SelectTab(sheet, tab);
                for (const char* s : kGpSecond)
                    theApp.ParseSentence(s);
                UiThread::ProcessPending();
                images.push_back(sheet.Dialog()->grab().toImage());
            }
        });
    }
    return images;
}

// Under auto a GP receiver is shown exactly as under GP, to the pixel; under any it is not
// (its satellites are labelled by constellation), which shows the pictures tell them apart.
TEST(SatellitePixels, AGpReceiverLooksTheSameUnderAutoAsUnderGp) {
    const std::vector<QImage> gp = GrabGpSecond("GP");
    const std::vector<QImage> automatic = GrabGpSecond("auto");
    ASSERT_EQ(gp.size(), 4u);
    ASSERT_EQ(automatic.size(), 4u);
    for (size_t i = 0; i < gp.size(); ++i)
        EXPECT_TRUE(gp[i] == automatic[i]) << "picture " << i;
    EXPECT_FALSE(GrabGpSecond("any")[1] == gp[1]) << "the Satellite tab under any";
}

// One second of a multi-GNSS receiver: 30 satellites of GPS, GLONASS, Galileo and BeiDou in
// view, a GSA per constellation with its system ID, GSV groups with a signal ID.
const char* const kMultiGnssSky[] = {
    "$GNGGA,101530.00,4807.0380,N,01131.0000,E,1,24,0.7,545.4,M,46.9,M,,*7C",
    "$GNRMC,101530.00,A,4807.0380,N,01131.0000,E,0.5,84.4,241226,,,A,V*02",
    "$GNGSA,A,3,02,05,13,18,20,,,,,,,,1.2,0.7,1.0,1*3A",
    "$GNGSA,A,3,66,73,76,77,83,88,,,,,,,1.2,0.7,1.0,2*39",
    "$GNGSA,A,3,03,05,11,26,,,,,,,,,1.2,0.7,1.0,3*34",
    "$GNGSA,A,3,06,09,14,16,27,33,,,,,,,1.2,0.7,1.0,4*39",
    "$GPGSV,3,1,09,02,26,085,30,05,74,347,29,07,30,196,41,09,58,084,,1*6D",
    "$GPGSV,3,2,09,13,38,033,18,15,81,347,22,18,44,181,48,20,45,094,29,1*69",
    "$GPGSV,3,3,09,30,12,131,,1*5E",
    "$GLGSV,2,1,07,66,07,183,19,67,75,214,18,73,62,023,30,76,20,125,,1*73",
    "$GLGSV,2,2,07,77,64,176,34,83,64,055,41,88,42,018,23,1*48",
    "$GAGSV,2,1,07,03,31,174,41,05,23,174,23,11,44,351,29,13,15,320,37,1*7F",
    "$GAGSV,2,2,07,24,66,082,23,26,81,273,,31,09,121,40,1*49",
    "$GBGSV,2,1,07,06,37,233,27,09,12,326,49,14,47,106,26,16,85,211,45,1*7B",
    "$GBGSV,2,2,07,23,52,076,44,27,42,072,28,33,71,232,,1*4F",
};

// The README's multi-GNSS pictures are what `./scripts/run.sh --talkers gn --protocol ubx
// --seed 7` shows: the simulated receiver's second at 12:00:11, 32 in view and 31 used,
// so remaking them gives the live window's pixels again.
const char* const kLiveGnssSky[] = {
    "$GNGGA,120011.000,3723.2691,N,12158.3551,W,1,31,0.5,23.7,M,0.0,M,,0000*56",
    "$GNRMC,120011.000,A,3723.2691,N,12158.3551,W,0.00,0.00,010624,,,A,V*1E",
    "$GNGSA,A,3,01,03,05,10,13,15,16,27,28,,,,0.9,0.5,0.7,1*32",
    "$GNGSA,A,3,65,66,72,73,74,87,88,,,,,,0.9,0.5,0.7,2*37",
    "$GNGSA,A,3,02,12,15,16,17,18,,,,,,,0.9,0.5,0.7,3*35",
    "$GNGSA,A,3,28,32,36,41,42,43,44,45,46,,,,0.9,0.5,0.7,4*36",
    "$GPGSV,3,1,09,01,12,172,31,03,75,148,45,05,22,315,35,10,68,047,48,1*62",
    "$GPGSV,3,2,09,13,23,078,33,15,14,194,33,16,32,279,39,27,36,086,38,1*68",
    "$GPGSV,3,3,09,28,61,323,47,1*51",
    "$GLGSV,2,1,08,65,37,260,41,66,15,206,31,72,22,319,31,73,49,331,40,1*77",
    "$GLGSV,2,2,08,74,40,053,38,80,11,288,,87,39,128,40,88,36,057,36,1*78",
    "$GAGSV,2,1,06,02,76,346,46,12,57,197,49,15,16,041,31,16,45,117,38,7*7B",
    "$GAGSV,2,2,06,17,24,312,30,18,63,060,42,7*7A",
    "$GBGSV,3,1,09,28,13,320,30,32,13,045,32,36,18,152,32,41,41,274,43,1*79",
    "$GBGSV,3,2,09,42,31,203,33,43,19,275,36,44,41,061,41,45,31,101,33,1*75",
    "$GBGSV,3,3,09,46,64,323,49,1*40",
};

// The sheet on its Satellite tab after a multi-GNSS second, decoded with every talker.
QImage GrabMultiGnssSheet(std::span<const char* const> sky, bool wholeSheet) {
    ScopedTalkers talkers("any");
    QImage image;
    RunMainSheet([&](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        for (const char* s : sky)
            theApp.ParseSentence(s);
        UiThread::ProcessPending();
        if (wholeSheet)
            image = sheet.Dialog()->grab().toImage();
        else if (QWidget* w = PageWidgetOf(sheet))
            image = w->grab().toImage();
    });
    return image;
}

bool IsText(QRgb p) {
    return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
}

// Each of the twelve bars' labels (G05, R12, ...) is drawn, and none reaches into the gaps
// between the bars, at either scale.
TEST(SatellitePixels, MultiGnssLabelsFitTheirBarsAtBothScales) {
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        ScopedLogicalPixels dpi(s == 2 ? std::optional<DWORD>(192) : std::nullopt);
        const QImage img = GrabMultiGnssSheet(kMultiGnssSky, false);
        ASSERT_EQ(img.width(), 240 * s);
        for (int bar = 0; bar < 12; ++bar) {
            const int left = s * (20 * bar + 2), right = s * (20 * bar + 17);
            int inside = 0, outside = 0;
            for (int y = 230 * s; y < 242 * s; ++y) {
                for (int x = left; x < right; ++x)
                    inside += IsText(img.pixel(x, y));
                for (int x = right; x < left + 20 * s - 1 && x < img.width(); ++x)
                    outside += IsText(img.pixel(x, y));
            }
            EXPECT_GT(inside, 4 * s) << "bar " << bar << " has its label";
            EXPECT_EQ(outside, 0) << "bar " << bar << "'s label stays inside its width";
        }
    }
}

TEST(SatelliteScreenshot, WritesTheMultiGnssSkyAtScaleOneAndTwo) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "FIXORA_SCREENSHOT_DIR not set";
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(dir)));
    for (int scale : {1, 2}) {
        ScopedLogicalPixels dpi(scale == 2 ? std::optional<DWORD>(192) : std::nullopt);
        const QImage image = GrabMultiGnssSheet(kLiveGnssSky, true);
        ASSERT_EQ(image.width(), 240 * scale);
        const QString path = QDir(QString::fromLocal8Bit(dir))
                                 .filePath(QString("satellite-gnss-scale%1.png").arg(scale));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
