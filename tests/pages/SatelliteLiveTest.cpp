// A multi-GNSS receiver over a real serial line (a pseudo-terminal), through the reader thread
// and the application's parser into the sheet's pages: with every talker the sky fills with
// all four constellations and the used ones are green, and so by default; with GP only the
// GPS talker's satellites are decoded, as the first receivers were.
#include "pages/ScopedTalkers.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/NativeWindow.h"
#include "platform/UiThread.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Capture() {
    std::ifstream in(FIXORA_SOURCE_DIR "/tests/tools/data/multi-gnss.nmea", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Seen {
    int inView = 0, used = 0;
    std::string latitude;
    int green = 0, red = 0;
};

// A stream and the count of satellites in view that shows it was all decoded.
struct Phase {
    std::string stream;
    int wantInView;
};

// Opens the port, sends each phase's stream until the page shows what is expected, and grabs
// the Satellite tab.
Seen SendUntilShown(PtyPeer& peer, const std::vector<Phase>& phases) {
    Seen seen;
    ClearMessages();
    RunMainSheet([&](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        ClickControl(sheet.m_pSetting, IDC_BUTTON_OPEN);
        CSatellite& sat = *sheet.m_pSatellite;
        auto inView = [&] {
            std::lock_guard<std::mutex> lock(sat.m_tableLock);
            return sat.m_nInView;
        };
        // A stream is sent again only once the last has had time to be read whole: the state
        // that ends the wait is then the state of a whole stream, not of one cut short by the
        // close with the next already half read.
        for (const Phase& phase : phases) {
            auto sent = std::chrono::steady_clock::now() - std::chrono::seconds(1);
            EXPECT_TRUE(WaitUntil(
                [&] {
                    if (inView() == phase.wantInView)
                        return true;
                    if (std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(100)) {
                        peer.Write(phase.stream);
                        sent = std::chrono::steady_clock::now();
                    }
                    return false;
                },
                20000));
        }
        ClickControl(sheet.m_pSetting, IDC_BUTTON_OPEN);
        UiThread::ProcessPending();
        {
            std::lock_guard<std::mutex> lock(sat.m_tableLock);
            seen.inView = sat.m_nInView;
            seen.used = sat.m_nUsed;
        }
        seen.latitude = sheet.m_pInformation->m_strLatitude.ToUtf8();
        const QImage img = sat.GetSafeHwnd()->Widget()->grab().toImage();
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                seen.green += img.pixel(x, y) == qRgb(0, 255, 0);
                seen.red += img.pixel(x, y) == qRgb(255, 0, 0);
            }
        }
    });
    EXPECT_TRUE(ShownMessages().empty());
    return seen;
}

TEST(SatelliteLive, EveryTalkerShowsTheWholeMultiGnssSky) {
    ScopedTalkers talkers("any");
    PtyPeer peer;
    peer.MapAs("COM4:");
    const Seen seen = SendUntilShown(peer, {{Capture(), 30}});
    EXPECT_EQ(seen.inView, 30);
    EXPECT_EQ(seen.used, 21);
    EXPECT_EQ(seen.latitude, "N48°07'2.28\"") << "from $GNGGA";
    EXPECT_GT(seen.green, 1000) << "used satellites and their bars";
    EXPECT_GT(seen.red, 100) << "satellites not used";
}

// With no setting at all a GN receiver shows its fix and its whole sky: its first GGA and RMC
// choose every talker.
TEST(SatelliteLive, TheDefaultFollowsAGnReceiver) {
    ScopedTalkers talkers("auto");
    PtyPeer peer;
    peer.MapAs("COM4:");
    // A second stream whose last GSV (GPS down to one satellite) comes after its GGA: once it
    // shows, that GGA, sent after the choice, was decoded.
    const Seen seen = SendUntilShown(
        peer, {{Capture(), 30}, {Capture() + "$GPGSV,1,1,01,02,26,085,30,1*5D\r\n", 22}});
    EXPECT_EQ(seen.inView, 22);
    EXPECT_EQ(seen.used, 21);
    EXPECT_EQ(seen.latitude, "N48°07'2.28\"") << "from $GNGGA";
    EXPECT_GT(seen.green, 1000) << "used satellites and their bars";
}

TEST(SatelliteLive, GpDecodesTheGpTalkerOnly) {
    ScopedTalkers talkers("GP");
    PtyPeer peer;
    peer.MapAs("COM4:");
    const Seen seen = SendUntilShown(peer, {{Capture(), 9}});
    EXPECT_EQ(seen.inView, 9) << "the $GPGSV group alone";
    EXPECT_EQ(seen.used, 0) << "no $GPGSA in the capture";
    EXPECT_EQ(seen.latitude, "") << "no $GPGGA either";
    EXPECT_EQ(seen.green, 0);
}

} // namespace
