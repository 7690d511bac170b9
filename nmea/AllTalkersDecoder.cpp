#include "nmea/AllTalkersDecoder.h"

#include "nmea/Constellations.h"
#include "nmea/NmeaNumber.h"
#include "nmea/SatelliteTable.h"
#include "nmea/TableLock.h"
#include "nmea/TextStore.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

using Fields = NmeaFieldSpans;
using Numbering = Constellations::Numbering;

// Fields of a GSA: 3 to 14 the satellites used, 18 the system ID.
constexpr int kFirstUsed = 3;
constexpr int kUsedFields = 12;
constexpr int kSystemIdField = 18;
// Fields of a GSV before its satellites, and per satellite.
constexpr int kGsvHead = 4;
constexpr int kPerSatellite = 4;
constexpr int kPerMessage = 4;

// A satellite number as atoi reads it; the plain one or two or three digits that receivers
// send are read on the spot, anything else the long way.
long long SatelliteNumber(std::string_view text) {
    if (!text.empty() && text.size() <= 3) {
        long long n = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return NmeaNumber::ToInt(text);
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return NmeaNumber::ToInt(text);
}

Numbering TalkerNumbering(std::string_view id) {
    return id.size() > 2 ? Constellations::OfTalker(id[1], id[2]) : Numbering::None;
}

int UsedCount(const SatelliteTable& t) {
    int n = 0;
    for (std::uint64_t set : t.m_usedSet)
        n += std::popcount(set);
    return n;
}

// The in-view sum: each talker counted once, by its first group.
void CountInView(SatelliteTable& t) {
    long long sum = 0;
    for (int g = 0; g < t.m_nGroups; ++g) {
        if (t.m_groups[g].counted)
            sum += std::max(0, t.m_groups[g].inView);
    }
    t.m_nInView = static_cast<int>(std::min<long long>(sum, INT_MAX));
}

// The signal ID, the field after the last satellite of a message that has one (4 + 4n + 1
// fields): one hexadecimal digit, 1 to F. 0 without, or for a field that is no such digit (a
// satellite cut short after its number, say).
char SignalOf(const Fields& f) {
    const int count = f.Count();
    if (count < kGsvHead + 1 || count >= NmeaFieldSpans::kKeptFields ||
        (count - kGsvHead) % kPerSatellite != 1)
        return 0;
    std::string_view signal = f.Field(count - 1);
    if (signal.size() != 1)
        return 0;
    const char c = signal[0];
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'F') ? c : 0;
}

// The group of a talker and signal, made when first seen; nullptr once all are taken.
SatelliteTable::Group* GroupOf(SatelliteTable& t, char first, char second, char signal) {
    bool talkerSeen = false;
    for (int g = 0; g < t.m_nGroups; ++g) {
        SatelliteTable::Group& group = t.m_groups[g];
        if (group.talker[0] == first && group.talker[1] == second) {
            if (group.signal == signal)
                return &group;
            talkerSeen = true;
        }
    }
    SatelliteTable::Group* free = nullptr;
    if (t.m_nGroups < SatelliteTable::kMaxGroups) {
        free = &t.m_groups[t.m_nGroups++];
    } else {
        // All taken: a group that holds nothing (cleared by a bad part, never begun) makes room,
        // so that damaged talkers or signals cannot keep a real one out for good.
        for (int g = 0; g < t.m_nGroups && !free; ++g) {
            if (t.m_groups[g].inView == 0 && t.m_groups[g].parts == 0)
                free = &t.m_groups[g];
        }
        if (!free)
            return nullptr;
    }
    SatelliteTable::Group& group = *free;
    group.talker[0] = first;
    group.talker[1] = second;
    group.signal = signal;
    group.counted = !talkerSeen;
    return &group;
}

void Clear(SatelliteTable::Group& group) {
    for (SatelliteTable::GroupSatellite& s : group.slots)
        s.valid = false;
    group.parts = 0;
    group.lastPart = 0;
    group.inView = 0;
}

} // namespace

void AllTalkersDecoder::NoteTime(std::string_view time, const NmeaTargets& targets) {
    SatelliteTable* t = targets.satellites;
    if (!t)
        return;
    // Only this thread writes the time; reading it needs no lock. What is kept is the field's
    // first 15 characters and a terminating zero.
    constexpr size_t kKept = sizeof t->m_epochTime - 1;
    const size_t n = std::min(time.size(), kKept);
    // The same text: as long (a zero after it) and the same characters (a shorter one kept
    // would meet its zero among them, which no field holds).
    // (An empty field's bytes may be no pointer at all, which the C functions must not see.)
    if (t->m_epochTime[n] == '\0' && (n == 0 || std::memcmp(time.data(), t->m_epochTime, n) == 0))
        return;
    TableLock lock(targets.satelliteLock);
    if (n > 0)
        std::memcpy(t->m_epochTime, time.data(), n);
    std::memset(t->m_epochTime + n, 0, sizeof t->m_epochTime - n);
    t->m_bNewEpoch = true;
}

// $GNGSA,A,3,05,07,13,,,,,,,,,,1.6,0.9,1.3,1*05
void AllTalkersDecoder::Gsa(const Fields& f, const wchar_t* modeText, const NmeaTargets& targets) {
    SatelliteTable* t = targets.satellites;
    if (!t)
        return;
    Numbering numbering = Constellations::OfSystemId(f.Field(kSystemIdField));
    if (numbering == Numbering::None)
        numbering = TalkerNumbering(f.Field(0));
    TableLock lock(targets.satelliteLock);
    if (t->m_bNewEpoch) {
        std::fill(std::begin(t->m_usedSet), std::end(t->m_usedSet), 0);
        t->m_bNewEpoch = false;
    }
    for (int i = 0; i < kUsedFields; ++i) {
        std::string_view prn = f.Field(kFirstUsed + i);
        SatelliteKey key{};
        if (!prn.empty() && Constellations::Key(numbering, SatelliteNumber(prn), key))
            t->m_usedSet[Constellations::Index(key.constellation)] |= std::uint64_t{1}
                                                                      << (key.number - 1);
    }
    t->m_nUsed = UsedCount(*t);
    if (targets.information)
        TextStore::Store(t->m_strFixMode, modeText);
}

// $GAGSV,2,1,07,02,45,120,38,11,30,200,41,12,10,300,,19,60,080,44,7*74
void AllTalkersDecoder::Gsv(const Fields& f, const NmeaTargets& targets) {
    SatelliteTable* t = targets.satellites;
    if (!t)
        return;
    std::string_view id = f.Field(0);
    const Numbering numbering = TalkerNumbering(id);
    if (numbering == Numbering::None)
        return; // a talker that names no constellation: its satellites identify none
    const long long count = NmeaNumber::ToInt(f.Field(1));
    const long long number = NmeaNumber::ToInt(f.Field(2));
    TableLock lock(targets.satelliteLock);
    SatelliteTable::Group* group = GroupOf(*t, id[1], id[2], SignalOf(f));
    if (!group)
        return; // more groups than the table keeps apart: this one is dropped alone
    const bool follows = count >= 1 && number >= 1 && number <= count &&
                         (number == 1 || (group->parts == count && number == group->lastPart + 1));
    if (!follows) {
        Clear(*group);
        CountInView(*t);
        return;
    }
    if (number == 1) {
        group->parts = static_cast<int>(count);
        group->inView = std::max(0, NmeaNumber::ToInt(f.Field(3)));
        CountInView(*t); // only message 1 changes a count
    }
    group->lastPart = static_cast<int>(number);
    const long long n = number < count ? kPerMessage
                                       : std::clamp(group->inView - kPerMessage * (count - 1), 0LL,
                                                    static_cast<long long>(kPerMessage));
    const long long base = kPerMessage * (number - 1);
    for (long long i = 0; i < n && base + i < SatelliteTable::kGroupSlots; ++i) {
        SatelliteTable::GroupSatellite& s = group->slots[base + i];
        const long long field = kGsvHead + kPerSatellite * i;
        std::string_view prn = f.Field(field);
        s.valid = !prn.empty() && Constellations::Key(numbering, SatelliteNumber(prn), s.key);
        TextStore::Store(s.prn, prn);
        TextStore::Store(s.elevation, f.Field(field + 1));
        TextStore::Store(s.azimuth, f.Field(field + 2));
        TextStore::Store(s.snr, f.Field(field + 3));
    }
    if (number == count)
        group->parts = 0; // complete: the next message must begin a group
}
