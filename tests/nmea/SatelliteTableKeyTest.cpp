// The satellite table's drawing key: it changes with everything a drawing of the table shows,
// and stays where only what no drawing reads has changed.
#include "nmea/SatelliteTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

SatelliteTable Filled() {
    SatelliteTable t;
    t.m_bAllTalkers = true;
    t.m_nGroups = 1;
    SatelliteTable::Group& g = t.m_groups[0];
    g.talker[0] = 'G';
    g.talker[1] = 'P';
    g.parts = 2;
    g.lastPart = 1;
    g.inView = 2;
    for (int k = 0; k < 3; ++k) {
        SatelliteTable::GroupSatellite& s = g.slots[k];
        s.valid = true;
        s.key = SatelliteKey{Constellation::GPS, static_cast<std::uint8_t>(k + 4)};
        s.prn = CString(k == 0 ? L"04" : k == 1 ? L"05" : L"06");
        s.elevation = L"40";
        s.azimuth = L"100";
        s.snr = L"44";
    }
    t.m_strPrn[0] = L"04";
    t.m_strSnr[0] = L"38";
    t.m_strFixMode = L"3D";
    t.m_nInView = 2;
    t.m_nUsed = 1;
    t.m_usedSet[0] = 1u << 3;
    return t;
}

TEST(SatelliteTableKey, FollowsWhatADrawingShowsAndNothingElse) {
    struct Case {
        const char* change;
        std::function<void(SatelliteTable&)> apply;
        bool keyChanges;
    };
    const Case cases[] = {
        {"a slot's SNR", [](SatelliteTable& t) { t.m_groups[0].slots[1].snr = L"45"; }, true},
        {"an SNR emptied", [](SatelliteTable& t) { t.m_groups[0].slots[1].snr = L""; }, true},
        {"a long text", [](SatelliteTable& t) { t.m_groups[0].slots[0].azimuth = L"1000"; }, true},
        {"a slot's validity", [](SatelliteTable& t) { t.m_groups[0].slots[0].valid = false; },
         true},
        {"a satellite's number", [](SatelliteTable& t) { t.m_groups[0].slots[0].key.number = 9; },
         true},
        {"a group's count", [](SatelliteTable& t) { t.m_groups[0].inView = 3; }, true},
        {"the groups in use", [](SatelliteTable& t) { t.m_nGroups = 0; }, true},
        {"a used satellite", [](SatelliteTable& t) { t.m_usedSet[0] |= 1u << 4; }, true},
        {"the fix mode", [](SatelliteTable& t) { t.m_strFixMode = L"2D"; }, true},
        {"the used count", [](SatelliteTable& t) { t.m_nUsed = 2; }, true},
        {"the layout", [](SatelliteTable& t) { t.m_bAllTalkers = false; }, true},
        {"a handset slot's SNR", [](SatelliteTable& t) { t.m_strSnr[0] = L"39"; }, true},
        {"a handset slot's use", [](SatelliteTable& t) { t.m_bUsed[0] = TRUE; }, true},
        {"a slot past the group's count",
         [](SatelliteTable& t) { t.m_groups[0].slots[2].snr = L"20"; }, false},
        {"a group not in use", [](SatelliteTable& t) { t.m_groups[3].inView = 5; }, false},
        {"the message under way", [](SatelliteTable& t) { t.m_groups[0].lastPart = 2; }, false},
        {"the epoch's time", [](SatelliteTable& t) { t.m_epochTime[0] = '1'; }, false},
    };
    const std::uint64_t before = Filled().DrawnKey();
    EXPECT_EQ(Filled().DrawnKey(), before);
    for (const Case& c : cases) {
        SatelliteTable t = Filled();
        c.apply(t);
        EXPECT_EQ(t.DrawnKey() != before, c.keyChanges) << c.change;
    }
}

} // namespace
