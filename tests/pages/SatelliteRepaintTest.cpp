// The Satellite page repainted as a receiver drives it puts down only the pixels that change;
// whatever it leaves out must already be right. After every repaint the pixels on screen (the
// window's backing store) equal a whole paint of the same state, in both layouts, also when
// the state moves between the repaint's sketch and its paint.
#include "pages/ScopedTalkers.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "pages/CSatellite.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/NativeWindow.h"
#include "platform/UiThread.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// What the screen shows of the widget, and what a whole paint of it gives now.
QImage OnScreen(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Whole(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sentences of a sky that moves a little from one to the next: satellites of two talkers
// rise, set, change signal and drop in and out of the fix.
class MovingSky {
public:
    MovingSky(unsigned seed, bool gpsOnly) : m_random(seed), m_gpsOnly(gpsOnly) {
        for (int prn = 1; prn <= 14; ++prn)
            m_gps.push_back(Satellite{prn, Pick(5, 85), Pick(0, 359), Pick(15, 48)});
        for (int prn = 65; prn <= 72; ++prn)
            m_glonass.push_back(Satellite{prn, Pick(5, 85), Pick(0, 359), Pick(15, 48)});
    }

    // The next message of a GSV group, each time with some satellites moved.
    std::string Next() {
        std::vector<Satellite>& sats = !m_gpsOnly && Pick(0, 2) == 0 ? m_glonass : m_gps;
        const char* talker = &sats == &m_gps ? "GP" : "GL";
        // Some satellites move; one now and then sets or rises (the count in view changes).
        for (Satellite& s : sats) {
            if (Pick(0, 3) == 0)
                s.snr = std::max(0, s.snr + Pick(-3, 3));
            if (Pick(0, 9) == 0)
                s.elevation = std::clamp(s.elevation + Pick(-4, 4), 0, 90);
        }
        const int inView = static_cast<int>(sats.size()) - Pick(0, 3);
        const int messages = (inView + 3) / 4;
        const int part = Pick(1, messages);
        std::string s = "$" + std::string(talker) + "GSV," + std::to_string(messages) + "," +
                        std::to_string(part) + "," + std::to_string(inView);
        for (int k = (part - 1) * 4; k < part * 4 && k < inView; ++k) {
            const Satellite& sat = sats[static_cast<size_t>(k)];
            s += "," + Two(sat.prn) + "," + Two(sat.elevation) + "," + std::to_string(sat.azimuth) +
                 "," + (sat.snr > 0 ? Two(sat.snr) : "");
        }
        return s;
    }

private:
    struct Satellite {
        int prn, elevation, azimuth, snr;
    };
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    static std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

public:
    // A GSA of one talker's satellites, some of them used.
    std::string Gsa() {
        const bool gps = m_gpsOnly || Pick(0, 1) == 0;
        const std::vector<Satellite>& sats = gps ? m_gps : m_glonass;
        std::string s =
            std::string("$") + (gps ? "GP" : "GL") + "GSA,A," + (Pick(0, 4) == 0 ? "2" : "3");
        int n = 0;
        for (const Satellite& sat : sats)
            if (n < 12 && Pick(0, 1) == 0) {
                s += "," + Two(sat.prn);
                ++n;
            }
        for (; n < 12; ++n)
            s += ",";
        return s + ",1.8,1.0,1.5";
    }

private:
    std::mt19937 m_random;
    bool m_gpsOnly;
    std::vector<Satellite> m_gps, m_glonass;
};

// Parses each sentence, lets the page repaint, and compares the screen with a whole paint.
// With moveDuringPaint a GSA is parsed as each paint begins, after the repaint's sketch: the
// paint then draws a state the sketch did not see, and no invalidation asks for more.
void DriveAndCompare(const char* talkers, bool moveDuringPaint) {
    ScopedTalkers scoped(talkers);
    RunMainSheet([&](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        CSatellite& page = *sheet.m_pSatellite;
        NativeWindow* window = page.GetSafeHwnd();
        QWidget* widget = window->Widget();
        ASSERT_TRUE(WaitUntil([&] { return window->PaintsHandled() > 0; }));
        MovingSky sky(7, std::string(talkers) == "GP");
        struct Mover : QObject {
            MovingSky* sky = nullptr; // armed for one paint
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && sky) {
                    theApp.ParseSentence(sky->Gsa().c_str());
                    sky = nullptr;
                }
                return false;
            }
        } mover;
        widget->installEventFilter(&mover);
        int differing = 0;
        for (int step = 0; step < 60; ++step) {
            // Another tab in front now and then: the page is hidden and shown again whole.
            if (step % 20 == 10) {
                SelectTab(sheet, 1);
                theApp.ParseSentence(sky.Next().c_str());
                SelectTab(sheet, 2);
            }
            const std::uint64_t before = window->PaintsHandled();
            // A GSA invalidates nothing: the used satellites show at the next GSV's paint.
            if (step % 3 == 0)
                theApp.ParseSentence(sky.Gsa().c_str());
            if (moveDuringPaint)
                mover.sky = &sky;
            theApp.ParseSentence(sky.Next().c_str());
            ASSERT_TRUE(WaitUntil([&] { return window->PaintsHandled() > before; }));
            // The sketch's paint, if it asked for one, comes on the loop's next turn; a GSA
            // parsed by a grab's paint below would change what no repaint is due for.
            UiThread::ProcessPending();
            mover.sky = nullptr;
            // A paint that left something stale paints it in a later frame: the screen comes
            // to equal a whole paint, and stays so.
            if (!WaitUntil([&] { return OnScreen(widget) == Whole(widget); }, 2000))
                ++differing;
        }
        widget->removeEventFilter(&mover);
        EXPECT_EQ(differing, 0);
    });
}

TEST(SatelliteRepaintTest, ScreenEqualsAWholePaintAfterEveryRepaint) {
    for (const char* talkers : {"GP", "any"}) {
        SCOPED_TRACE(talkers);
        DriveAndCompare(talkers, false);
    }
}

TEST(SatelliteRepaintTest, StateThatMovesBetweenSketchAndPaintIsPaintedInALaterFrame) {
    for (const char* talkers : {"GP", "any"}) {
        SCOPED_TRACE(talkers);
        DriveAndCompare(talkers, true);
    }
}

// The Satellite page in front, painted once.
NativeWindow* ShowPage(CMainSheet& sheet) {
    SelectTab(sheet, 2);
    NativeWindow* window = sheet.m_pSatellite->GetSafeHwnd();
    EXPECT_TRUE(WaitUntil([&] { return window->PaintsHandled() > 0; }));
    return window;
}

// Parses a sentence and waits until the repaint it asks for has been handled.
void ParseAndRepaint(NativeWindow* window, const std::string& sentence) {
    const std::uint64_t before = window->PaintsHandled();
    theApp.ParseSentence(sentence.c_str());
    EXPECT_TRUE(WaitUntil([&] { return window->PaintsHandled() > before; }));
    UiThread::ProcessPending();
}

// A repaint asked for by a sentence that changes nothing the page draws from is left alone,
// the page's paint handler not run. One that follows a change which invalidated nothing (a
// GSA) is painted, even where a grab of the page has drawn that change meanwhile.
TEST(SatelliteRepaintTest, ARepeatedSentenceIsLeftAloneUnlessTheTableMovedMeanwhile) {
    for (const char* talkers : {"GP", "any"}) {
        SCOPED_TRACE(talkers);
        ScopedTalkers scoped(talkers);
        RunMainSheet([&](CMainSheet& sheet) {
            NativeWindow* window = ShowPage(sheet);
            QWidget* widget = window->Widget();
            auto parse = [&](const std::string& sentence) { ParseAndRepaint(window, sentence); };
            // A group of one message is taken the same way each time it comes.
            const std::string gsv =
                "$GPGSV,1,1,04,04,15,270,38,05,40,100,44,07,10,010,20,09,20,020,30";
            MovingSky sky(11, std::string(talkers) == "GP");
            for (int round = 0; round < 8; ++round) {
                SCOPED_TRACE(round);
                parse(sky.Next());
                parse(gsv);
                const std::uint64_t alone = window->RepaintsLeftAlone();
                parse(gsv);
                EXPECT_EQ(window->RepaintsLeftAlone(), alone + 1);
                theApp.ParseSentence(sky.Gsa().c_str());
                (void)Whole(widget);
                parse(gsv);
                EXPECT_TRUE(WaitUntil([&] { return OnScreen(widget) == Whole(widget); }, 2000));
            }
        });
    }
}

// With every talker shown, a change that no drawing shows (the SNR of a satellite that no bar
// shows) is left alone; one that changes the bars is painted.
TEST(SatelliteRepaintTest, AnSnrNoBarShowsIsLeftAloneAndOneThatMovesTheBarsIsPainted) {
    ScopedTalkers scoped("any");
    RunMainSheet([&](CMainSheet& sheet) {
        NativeWindow* window = ShowPage(sheet);
        QWidget* widget = window->Widget();
        auto parse = [&](const std::string& sentence) { ParseAndRepaint(window, sentence); };
        // Fourteen satellites of four talkers, each talker's group one message, none used: the
        // bars show the twelve strongest, so not the two weakest (GB 13 and 14).
        const char* kTalkers[] = {"GP", "GL", "GA", "GB"};
        auto group = [&](int t, int weakest) {
            const int count = t < 3 ? 4 : 2;
            std::string s = std::string("$") + kTalkers[t] + "GSV,1,1," + std::to_string(count);
            for (int k = 0; k < count; ++k) {
                const int prn = (t == 1 ? 65 : 1) + 4 * t + k;
                const int snr = t < 3 ? 20 + 4 * t + k : k == 0 ? 12 : weakest;
                s += "," + std::to_string(prn) + ",40," + std::to_string(30 * (4 * t + k)) + "," +
                     std::to_string(snr);
            }
            return s;
        };
        for (int t = 0; t < 4; ++t)
            parse(group(t, 10));
        parse(group(3, 10));
        const std::uint64_t alone = window->RepaintsLeftAlone();
        parse(group(3, 11));
        EXPECT_EQ(window->RepaintsLeftAlone(), alone + 1);
        parse(group(3, 45));
        EXPECT_EQ(window->RepaintsLeftAlone(), alone + 1);
        EXPECT_TRUE(WaitUntil([&] { return OnScreen(widget) == Whole(widget); }, 2000));
    });
}

} // namespace
