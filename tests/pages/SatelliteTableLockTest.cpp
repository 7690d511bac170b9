// A paint while the parser rewrites the table on its own thread: the paint draws one whole
// table, all of it from the same moment, and never a text being replaced. Run under
// ThreadSanitizer, a read of the table outside its lock shows as a race here.
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SentenceDecoder.h"
#include "pages/SatelliteTestPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

TEST(SatelliteTableLock, APaintDrawsOneWholeTableWhileTheParserRewritesIt) {
    SatelliteTestPage t;
    CSatellite& page = t.Page();
    // Texts long enough to live on the heap, so a torn copy could not pass for a whole one.
    const wchar_t* const prns[2] = {L"PRN-AAAAAAAAAAAAAAAAAAAA", L"PRN-BBBBBBBBBBBBBBBBBBBB"};
    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    std::thread parser([&] {
        for (int n = 0; !stop.load(); ++n) {
            {
                std::lock_guard<std::mutex> lock(page.m_tableLock);
                for (int k = 0; k < CSatellite::kSlots; ++k) {
                    page.m_strPrn[k] = prns[n & 1];
                    page.m_strElevation[k] = (n & 1) ? L"10" : L"80";
                    page.m_strAzimuth[k] = L"120";
                    page.m_strSnr[k] = (n & 1) ? L"20" : L"40";
                    page.m_bUsed[k] = n & 1;
                }
                page.m_nInView = 12;
                page.m_nUsed = (n & 1) ? 12 : 0;
            }
            cycles.fetch_add(1);
            std::this_thread::yield();
        }
    });

    for (int paint = 0; paint < 60; ++paint) {
        const std::vector<GdiCall> calls = t.PaintCalls();
        std::set<std::wstring> prnsDrawn;
        for (const GdiCall& c : calls)
            if (c.op == GdiOp::DrawText && c.text.rfind(L"PRN-", 0) == 0)
                prnsDrawn.insert(c.text);
        if (prnsDrawn.empty())
            continue; // painted before the parser's first sentence
        ASSERT_EQ(prnsDrawn.size(), 1u) << "one paint, one table";
        const std::wstring prn = *prnsDrawn.begin();
        ASSERT_TRUE(prn == prns[0] || prn == prns[1]);
        const bool odd = prn == prns[1];
        const std::vector<GdiCall> ellipses = CallsOf(calls, GdiOp::Ellipse);
        ASSERT_EQ(ellipses.size(), 16u);
        EXPECT_EQ(ellipses[4].brushColor, odd ? RGB(0, 255, 0) : RGB(255, 0, 0));
        bool countMatches = false;
        for (const GdiCall& c : calls)
            countMatches =
                countMatches || c.text == (odd ? L"Satellites Used: 12" : L"Satellites Used: 0");
        EXPECT_TRUE(countMatches);
    }
    stop.store(true);
    parser.join();
    EXPECT_GT(cycles.load(), 0);
}

// The same with every talker: the decoders themselves write the per-talker groups, the used
// union and the epoch under the lock the application gives them.
TEST(SatelliteTableLock, APaintWhileEveryTalkerIsDecodedDrawsWholeSatellites) {
    SatelliteTestPage t;
    CSatellite& page = t.Page();
    page.m_bAllTalkers = true;
    InformationTexts info;
    NmeaTargets targets;
    targets.information = &info;
    targets.satellites = &page;
    targets.satelliteLock = &page.m_tableLock;
    targets.allTalkers = true;
    const char* const epochs[2][4] = {
        {"$GNGGA,000001,,,,,1", "$GNGSA,A,3,05,,,,,,,,,,,,1,1,1,1",
         "$GPGSV,1,1,02,05,45,045,40,07,30,100,20", "$GAGSV,1,1,01,11,60,200,30"},
        {"$GNGGA,000002,,,,,1", "$GNGSA,A,3,11,,,,,,,,,,,,1,1,1,3", "$GPGSV,1,1,01,05,45,045,40",
         "$GAGSV,2,1,05,11,60,200,30,12,10,10,10,13,20,20,20,14,"
         "30,30,30"}};
    std::atomic<bool> stop{false};
    std::thread parser([&] {
        for (int n = 0; !stop.load(); ++n) {
            for (const char* s : epochs[n & 1])
                SentenceDecoder::Decode(s, targets);
            std::this_thread::yield();
        }
    });
    for (int paint = 0; paint < 40; ++paint) {
        std::set<std::wstring> labels;
        for (const GdiCall& c : t.PaintCalls())
            if (c.op == GdiOp::DrawText && c.text.size() == 3 &&
                (c.text[0] == L'G' || c.text[0] == L'E'))
                labels.insert(c.text);
        // One epoch's sky or the other's, never a mixture of a satellite's texts.
        for (const std::wstring& label : labels)
            EXPECT_TRUE(label == L"G05" || label == L"G07" || label == L"E11" || label == L"E12" ||
                        label == L"E13" || label == L"E14")
                << std::string(label.begin(), label.end());
    }
    stop.store(true);
    parser.join();
}

} // namespace
