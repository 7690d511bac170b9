// A paint while the parser rewrites the table on its own thread: the paint draws one whole
// table, all of it from the same moment, and never a text being replaced. Run under
// ThreadSanitizer, a read of the table outside its lock shows as a race here.
#include "pages/SatelliteTestPage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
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

} // namespace
