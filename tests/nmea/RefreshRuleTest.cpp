// The refresh rules on the real sheet: the page in view is refreshed only while the sheet is
// the foreground window, and the state is updated either way.
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/NativeWindow.h"
#include "platform/PendingPaints.h"
#include "platform/UiThread.h"
#include "platform/UpdatePacer.h"
#include "platform/WindowApi.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char kGga[] = "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const char kRmc[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,10.0,084.4,230394,003.1,W*5F";
const char kGsa[] = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39";
const char kGsv[] = "$GPGSV,1,1,02,04,15,270,38,05,40,100,44*75";

const std::vector<std::string> kTemplateTexts = {"N000°00'00.00\"",
                                                 "E000°00'00.00\"",
                                                 "0M",
                                                 "00:00:00",
                                                 "0 km/h",
                                                 "0°",
                                                 "00/00/00",
                                                 "N/A",
                                                 "0.0",
                                                 "0.0",
                                                 "0.0",
                                                 "Unknown"};

std::vector<std::string> Controls(CInformation& page) {
    std::vector<std::string> texts;
    for (int id = IDC_STATIC_LATITUDE; id <= IDC_STATIC_VERSION; ++id) {
        CString text;
        page.GetDlgItemText(id, text);
        texts.push_back(text.ToUtf8());
    }
    return texts;
}

// Counts the paints of a page's window, and notes when each came and the number of
// satellites in view it found (the paint copies the table as it starts).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(CSatellite& page) : m_page(page), m_widget(page.GetSafeHwnd()->Widget()) {
        m_widget->installEventFilter(this);
    }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            times.push_back(Clock::now());
            std::lock_guard<std::mutex> lock(m_page.m_tableLock);
            inView.push_back(m_page.m_nInView);
        }
        return false;
    }
    int paints = 0;
    std::vector<Clock::time_point> times;
    std::vector<int> inView;

private:
    CSatellite& m_page;
    QWidget* m_widget;
};

uint64_t Invalidations(CWnd& page) {
    return PendingPaints::Invalidations(page.GetSafeHwnd());
}

// Parses on a thread of its own, as the reader does, while the UI thread handles the
// messages that the refresh sends it.
void ParseOnReaderThread(const std::vector<const char*>& sentences) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (const char* s : sentences)
            theApp.ParseSentence(s);
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    reader.join();
}

TEST(RefreshRuleTest, InformationTabInFrontShowsTheDecodedTexts) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 1);
        EXPECT_EQ(Controls(*sheet.m_pInformation), kTemplateTexts);
        ParseOnReaderThread({kGga, kRmc, kGsa});
        const std::vector<std::string> expected = {"N48°07'2.28\"", "E011°31'0.00\"",
                                                   "545.4M",        "12:35:19",
                                                   "18.52 km/h",    "084.4°",
                                                   "23/03/94",      "3D",
                                                   "2.5",           "1.3",
                                                   "2.1",           ""};
        EXPECT_EQ(Controls(*sheet.m_pInformation), expected);
    });
}

TEST(RefreshRuleTest, FirstRefreshBlanksTextsNotYetDecoded) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 1);
        theApp.ParseSentence(kRmc);
        std::vector<std::string> texts = Controls(*sheet.m_pInformation);
        EXPECT_EQ(texts[0], "");
        EXPECT_EQ(texts[3], "12:35:19");
        EXPECT_EQ(texts[11], "");
    });
}

// A refresh that would write only the texts the controls already show asks nothing of the UI
// thread: the reader goes on while the UI thread is busy elsewhere. One that changes a text
// writes it, and the others keep theirs.
TEST(RefreshRuleTest, ARefreshWithNothingChangedDoesNotWaitForTheUiThread) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 1);
        ParseOnReaderThread({kGga, kRmc, kGsa});
        const std::vector<std::string> shown = Controls(*sheet.m_pInformation);
        // This thread, the UI thread, handles nothing until the reader is done or given up.
        std::atomic<bool> done{false};
        std::thread reader([&] {
            theApp.ParseSentence(kGga);
            theApp.ParseSentence(kGsa);
            done = true;
        });
        for (int i = 0; i < 500 && !done.load(); ++i)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(done.load()) << "the reader waited for the UI thread";
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
        reader.join();
        EXPECT_EQ(Controls(*sheet.m_pInformation), shown);

        ParseOnReaderThread({"$GPRMC,123520,A,4807.038,N,01131.000,E,10.0,084.4,230394,003.1,W"});
        std::vector<std::string> expected = shown;
        expected[3] = "12:35:20";
        EXPECT_EQ(Controls(*sheet.m_pInformation), expected);
    });
}

TEST(RefreshRuleTest, NotInFrontWritesNoControlButUpdatesTheState) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 1);
        SetTestForegroundWindow(nullptr);
        ParseOnReaderThread({kGga, kRmc, kGsa, "$FTXTQYM1.0"});
        EXPECT_EQ(Controls(*sheet.m_pInformation), kTemplateTexts);
        EXPECT_EQ(sheet.m_pInformation->m_strLatitude.ToUtf8(), "N48°07'2.28\"");
        EXPECT_EQ(sheet.m_pInformation->m_strVersion.ToUtf8(), "QYM1.0");
    });
}

TEST(RefreshRuleTest, AnotherTabInViewWritesNoControl) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 1); // makes the page's window, then leaves it hidden
        // (Tab 0 is left out here: showing the Settings page makes Qt start pooled threads
        // that ThreadSanitizer reports inside Qt itself.)
        for (int tab : {2, 3}) {
            SelectTab(sheet, tab);
            theApp.ParseSentence(kGga);
            theApp.ParseSentence(kRmc);
            EXPECT_EQ(Controls(*sheet.m_pInformation), kTemplateTexts) << "tab " << tab;
        }
        EXPECT_EQ(sheet.m_pInformation->m_strUtcTime.ToUtf8(), "12:35:19");
    });
}

// Invalidations counted sentence by sentence: a GSV of any kind asks for exactly one, whether
// it is the last of its group or not and whether or not it stores anything; a GSA, GGA or RMC
// for none, even though the used count and the mode it brings are shown at the next paint.
TEST(RefreshRuleTest, SatelliteTabInFrontIsInvalidatedOnceByEachGsvAndNeverByOtherSentences) {
    const struct {
        const char* legend;
        const char* sentence;
        uint64_t invalidations;
    } steps[] = {
        {"GSA", kGsa, 0},
        {"first of two GSV messages",
         "$GPGSV,2,1,05,04,15,270,38,05,40,100,44,07,10,010,20,"
         "09,20,020,30",
         1},
        {"last of the two", "$GPGSV,2,2,05,12,30,030,40", 1},
        {"GSV numbered above its count", "$GPGSV,1,2,02", 1},
        {"GSV numbered 0", "$GPGSV,1,0,02,04,15,270,38", 1},
        {"a second GSA", kGsa, 0},
        {"GGA", kGga, 0},
        {"RMC", kRmc, 0},
        {"a one-message group", kGsv, 1},
    };
    RunMainSheet([&](CMainSheet& sheet) {
        SelectTab(sheet, 1);
        SelectTab(sheet, 2);
        UiThread::ProcessPending();
        // Every repaint asked for is handled, even where the window finds that no pixel
        // changes and puts none down.
        NativeWindow* window = sheet.m_pSatellite->GetSafeHwnd();
        for (const auto& step : steps) {
            SCOPED_TRACE(step.legend);
            const uint64_t before = Invalidations(*sheet.m_pSatellite);
            const uint64_t paintsBefore = window->PaintsHandled();
            ParseOnReaderThread({step.sentence});
            EXPECT_EQ(Invalidations(*sheet.m_pSatellite), before + step.invalidations);
            // An invalidation is painted, if only in a later frame; nothing else paints.
            if (step.invalidations > 0) {
                EXPECT_TRUE(WaitUntil([&] { return window->PaintsHandled() > paintsBefore; }));
            } else {
                UiThread::ProcessPending();
                EXPECT_EQ(window->PaintsHandled(), paintsBefore);
            }
        }
        // The Information page is not in view: its controls keep the template texts.
        EXPECT_EQ(Controls(*sheet.m_pInformation), kTemplateTexts);
        CSatellite& sat = *sheet.m_pSatellite;
        std::lock_guard<std::mutex> lock(sat.m_tableLock);
        EXPECT_EQ(sat.m_nInView, 2);
        EXPECT_EQ(sat.m_strPrn[1].ToUtf8(), "05");
        EXPECT_EQ(sat.m_bUsed[0], 1);
        EXPECT_EQ(sat.m_strFixMode.ToUtf8(), "3D");
    });
}

// A burst of GSV sentences, faster than any screen: their invalidations are painted in few
// paints, no two within a display frame, and the last state is painted within a frame of the
// last invalidation (give or take the system's scheduling, allowed for below).
TEST(RefreshRuleTest, BurstOfGsvIsPaintedOnceAFrameEndingWithTheLastState) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        UiThread::ProcessPending();
        QWidget* widget = sheet.m_pSatellite->GetSafeHwnd()->Widget();
        const Clock::duration frame = UpdatePacer::FrameAt(widget->screen()->refreshRate());
        PaintCounter counter(*sheet.m_pSatellite);
        constexpr int kSentences = 3000;
        std::vector<std::string> burst;
        for (int i = 0; i < kSentences; ++i) {
            // In view runs 1 to 12 over and over and ends at 7.
            const int inView = ((i - kSentences + 7) % 12 + 12) % 12 + 1;
            burst.push_back("$GPGSV,1,1," + std::to_string(inView) + ",04,15,270,38");
        }
        Clock::time_point last{};
        std::atomic<bool> done{false};
        std::thread reader([&] {
            for (const std::string& s : burst)
                theApp.ParseSentence(s.c_str());
            last = Clock::now();
            done = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
        reader.join();
        EXPECT_TRUE(
            WaitUntil([&] { return !counter.times.empty() && counter.times.back() > last; }));
        UiThread::ProcessPending();
        ASSERT_FALSE(counter.inView.empty());
        EXPECT_EQ(counter.inView.back(), 7);
        EXPECT_EQ(Invalidations(*sheet.m_pSatellite), static_cast<uint64_t>(kSentences));
        EXPECT_LT(counter.paints, kSentences / 10);
        for (size_t i = 1; i < counter.times.size(); ++i)
            EXPECT_GE(counter.times[i] - counter.times[i - 1], frame - 1ms) << "paint " << i;
        // A timer that is late by a scheduling slice, no more.
        EXPECT_LE(counter.times.back() - last, frame + 40ms);
        // While the burst lasted each paint made the next frame's due; a frame that brought
        // nothing ends that, and the idle window wakes nobody.
        NativeWindow* window = sheet.m_pSatellite->GetSafeHwnd();
        EXPECT_TRUE(WaitUntil([&] { return !window->PaintDue(); }, 1000));
        const size_t paints = counter.times.size();
        EXPECT_FALSE(WaitUntil([&] { return window->PaintDue(); }, 200));
        EXPECT_EQ(counter.times.size(), paints);
    });
}

TEST(RefreshRuleTest, SatelliteTabNotInFrontIsNotInvalidated) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        UiThread::ProcessPending();
        SetTestForegroundWindow(nullptr);
        PaintCounter counter(*sheet.m_pSatellite);
        ParseOnReaderThread({kGsv, kGsv});
        UiThread::ProcessPending();
        EXPECT_EQ(Invalidations(*sheet.m_pSatellite), 0u);
        EXPECT_EQ(counter.paints, 0);
        std::lock_guard<std::mutex> lock(sheet.m_pSatellite->m_tableLock);
        EXPECT_EQ(sheet.m_pSatellite->m_nInView, 2);
    });
}

} // namespace
