// The satellite table's drawing key: it changes with everything a drawing of the table shows,
// and stays where only what no drawing reads has changed. A copy for drawing is the table.
#include "nmea/SatelliteTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Builds a table with both layouts filled, the per-talker group and the handset slots, so that
// each case below has a value to change. It is returned by value, and every call gives an equal
// but separate table.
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
    // Three slots are filled although the group counts two in view. The third is the slot past the
    // count, which the key must ignore and the copy must still carry over.
    for (int k = 0; k < 3; ++k) {
        SatelliteTable::GroupSatellite& s = g.slots[k];
        s.valid = true;
        // The numbers 4, 5 and 6 match the texts 04, 05 and 06 set on the next line.
        s.key = SatelliteKey{Constellation::GPS, static_cast<std::uint8_t>(k + 4)};
        s.prn = CString(k == 0 ? L"04" : k == 1 ? L"05" : L"06");
        s.elevation = L"40";
        s.azimuth = L"100";
        s.snr = L"44";
    }
    t.m_strPrn[0] = L"04";
    t.m_strElevation[0] = L"12";
    t.m_strAzimuth[0] = L"270";
    t.m_strSnr[0] = L"38";
    t.m_strUsedPrn[0] = L"04";
    t.m_bUsed[0] = TRUE;
    t.m_bNewEpoch = false;
    t.m_epochTime[0] = '0';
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
    // The all-talkers layout is on in every case but the one that turns it off, yet changes to the
    // handset slots must move the key too: it covers both layouts whichever is chosen. The cases
    // that must not move it touch slot 2 of a group with 2 in view, group 3 with 1 group in use,
    // and the progress and time of the reception.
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
        {"a handset slot's use", [](SatelliteTable& t) { t.m_bUsed[0] = FALSE; }, true},
        {"a slot past the group's count",
         [](SatelliteTable& t) { t.m_groups[0].slots[2].snr = L"20"; }, false},
        {"a group not in use", [](SatelliteTable& t) { t.m_groups[3].inView = 5; }, false},
        {"the message under way", [](SatelliteTable& t) { t.m_groups[0].lastPart = 2; }, false},
        {"the epoch's time", [](SatelliteTable& t) { t.m_epochTime[0] = '1'; }, false},
    };
    const std::uint64_t before = Filled().DrawnKey();
    // Two tables built apart must give one key, so it may depend on contents only, not on
    // addresses or on memory left unset.
    EXPECT_EQ(Filled().DrawnKey(), before);
    for (const Case& c : cases) {
        // Each case starts from a fresh table, so that one change cannot hide or cause the effect
        // of another.
        SatelliteTable t = Filled();
        c.apply(t);
        // One comparison checks both directions: a change that is drawn but missed fails, and so
        // does a change that is not drawn but moves the key.
        EXPECT_EQ(t.DrawnKey() != before, c.keyChanges) << c.change;
    }
}

// Copied over a table that held more groups, the copy has every member of its source.
TEST(SatelliteTableKey, ACopyInUseIsItsSource) {
    const SatelliteTable source = Filled();
    SatelliteTable copy;
    copy.m_nGroups = 3;
    // Every group is dirtied, not only the three counted as in use, so that whatever the copy
    // leaves behind differs from the source. Slot 0 holds SNR 10, for instance, where the source
    // has 44.
    for (SatelliteTable::Group& g : copy.m_groups) {
        g.inView = 4;
        g.slots[0].valid = true;
        g.slots[0].snr = L"10";
    }
    copy.m_strFixMode = L"N/A";
    copy.CopyInUse(source);
    // Equal keys show only that the two would be drawn alike. The members are compared one by one
    // below because the key leaves some out, such as lastPart and the epoch's time.
    EXPECT_EQ(copy.DrawnKey(), source.DrawnKey());
    for (int i = 0; i < SatelliteTable::kSlots; ++i) {
        EXPECT_EQ(copy.m_strPrn[i].Str(), source.m_strPrn[i].Str());
        EXPECT_EQ(copy.m_strElevation[i].Str(), source.m_strElevation[i].Str());
        EXPECT_EQ(copy.m_strAzimuth[i].Str(), source.m_strAzimuth[i].Str());
        EXPECT_EQ(copy.m_strSnr[i].Str(), source.m_strSnr[i].Str());
        EXPECT_EQ(copy.m_strUsedPrn[i].Str(), source.m_strUsedPrn[i].Str());
        EXPECT_EQ(copy.m_bUsed[i], source.m_bUsed[i]);
    }
    EXPECT_EQ(copy.m_strFixMode.Str(), source.m_strFixMode.Str());
    EXPECT_EQ(copy.m_nInView, source.m_nInView);
    EXPECT_EQ(copy.m_nUsed, source.m_nUsed);
    EXPECT_EQ(copy.m_bAllTalkers, source.m_bAllTalkers);
    EXPECT_EQ(copy.m_nGroups, source.m_nGroups);
    // Only group 0 is compared, since the source has one group in use; what the other groups hold
    // after the copy is not checked here.
    const SatelliteTable::Group& g = copy.m_groups[0];
    const SatelliteTable::Group& s = source.m_groups[0];
    // The length is given because the talker is compared as two characters, without counting on a
    // terminator after them.
    EXPECT_EQ(std::string(g.talker, 2), std::string(s.talker, 2));
    EXPECT_EQ(g.signal, s.signal);
    EXPECT_EQ(g.counted, s.counted);
    EXPECT_EQ(g.parts, s.parts);
    EXPECT_EQ(g.lastPart, s.lastPart);
    EXPECT_EQ(g.inView, s.inView);
    // The loop runs over all the slots of the group and not just the two in view, so slot 2 must
    // arrive as well, valid and with SNR 44.
    for (int k = 0; k < SatelliteTable::kGroupSlots; ++k) {
        EXPECT_EQ(g.slots[k].valid, s.slots[k].valid);
        EXPECT_EQ(g.slots[k].snr.Str(), s.slots[k].snr.Str());
    }
    for (int c = 0; c < Constellations::kCount; ++c)
        EXPECT_EQ(copy.m_usedSet[c], source.m_usedSet[c]);
    EXPECT_EQ(copy.m_bNewEpoch, source.m_bNewEpoch);
    EXPECT_EQ(std::string(copy.m_epochTime), std::string(source.m_epochTime));
}

} // namespace
