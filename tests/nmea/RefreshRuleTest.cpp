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
#include "platform/UiThread.h"
#include "platform/WindowApi.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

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

// Counts the paints of a page's window.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(CWnd& page) : m_widget(page.GetSafeHwnd()->Widget()) {
        m_widget->installEventFilter(this);
    }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* m_widget;
};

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

// Paints counted sentence by sentence: a GSV of any kind asks for exactly one, whether it is
// the last of its group or not and whether or not it stores anything; a GSA, GGA or RMC for
// none, even though the used count and the mode it brings are shown at the next paint.
TEST(RefreshRuleTest, SatelliteTabInFrontIsPaintedOnceAfterEachGsvAndNeverAfterOtherSentences) {
    const struct {
        const char* legend;
        const char* sentence;
        int paints;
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
        PaintCounter counter(*sheet.m_pSatellite);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.legend);
            const int before = counter.paints;
            ParseOnReaderThread({step.sentence});
            if (step.paints > 0) {
                EXPECT_TRUE(WaitUntil([&] { return counter.paints >= before + step.paints; }));
            }
            // Whatever else the sentence asked for has been painted by now.
            UiThread::ProcessPending();
            UiThread::ProcessPending();
            EXPECT_EQ(counter.paints, before + step.paints);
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

TEST(RefreshRuleTest, SatelliteTabNotInFrontIsNotInvalidated) {
    RunMainSheet([](CMainSheet& sheet) {
        SelectTab(sheet, 2);
        UiThread::ProcessPending();
        SetTestForegroundWindow(nullptr);
        PaintCounter counter(*sheet.m_pSatellite);
        ParseOnReaderThread({kGsv, kGsv});
        UiThread::ProcessPending();
        EXPECT_EQ(counter.paints, 0);
        std::lock_guard<std::mutex> lock(sheet.m_pSatellite->m_tableLock);
        EXPECT_EQ(sheet.m_pSatellite->m_nInView, 2);
    });
}

} // namespace
