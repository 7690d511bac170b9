/*
 * Copies a satellite table for drawing, reduces it to a key, and lists what it holds.
 * SatellitesInView merges the groups into one list without repeats and marks each entry against
 * the used set; ChooseBars then picks from such a list. The entries point into the table's own
 * slots, so the table must outlive them and stay unchanged while they are read. Nothing here takes
 * a lock.
 */
#include "nmea/SatelliteTable.h"

#include "nmea/NmeaNumber.h"
#include "platform/Fnv1a.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Numbers must lie from 1 to 64: 1 gives bit 0 and 64 gives bit 63, while 0 or 65 would shift
// outside the word, which is undefined.
std::uint64_t Bit(const SatelliteKey& key) {
    return std::uint64_t{1} << (key.number - 1);
}

int SnrValue(const CString& snr) {
    return NmeaNumber::ToInt(
        std::wstring_view(snr.GetString(), static_cast<size_t>(snr.GetLength())));
}

bool ByConstellationAndNumber(const SatelliteTable::Shown& a, const SatelliteTable::Shown& b) {
    const SatelliteKey& x = a.satellite->key;
    const SatelliteKey& y = b.satellite->key;
    if (x.constellation != y.constellation)
        return x.constellation < y.constellation;
    return x.number < y.number;
}

// A used satellite with SNR 20 comes before an unused one with 45. Equal ones fall back to
// constellation and number, so that bars do not change places between two paints of the same data.
bool BarOrder(const SatelliteTable::Shown& a, const SatelliteTable::Shown& b) {
    if (a.used != b.used)
        return a.used;
    if (a.snr != b.snr)
        return a.snr > b.snr;
    return ByConstellationAndNumber(a, b);
}

} // namespace

bool SatelliteTable::IsUsed(const SatelliteKey& key) const {
    return (m_usedSet[Constellations::Index(key.constellation)] & Bit(key)) != 0;
}

void SatelliteTable::CopyInUse(const SatelliteTable& from) {
    if (this == &from)
        return;
    for (int i = 0; i < kSlots; ++i) {
        m_strPrn[i] = from.m_strPrn[i];
        m_strElevation[i] = from.m_strElevation[i];
        m_strAzimuth[i] = from.m_strAzimuth[i];
        m_strSnr[i] = from.m_strSnr[i];
        m_strUsedPrn[i] = from.m_strUsedPrn[i];
        m_bUsed[i] = from.m_bUsed[i];
    }
    m_strFixMode = from.m_strFixMode;
    m_nInView = from.m_nInView;
    m_nUsed = from.m_nUsed;
    m_bAllTalkers = from.m_bAllTalkers;
    m_nGroups = from.m_nGroups;
    // Groups past the count keep what this table held before; the count copied above keeps readers
    // off them.
    for (int g = 0; g < from.m_nGroups && g < kMaxGroups; ++g)
        m_groups[g] = from.m_groups[g];
    std::copy(std::begin(from.m_usedSet), std::end(from.m_usedSet), std::begin(m_usedSet));
    m_bNewEpoch = from.m_bNewEpoch;
    std::copy(std::begin(from.m_epochTime), std::end(from.m_epochTime), std::begin(m_epochTime));
}

// Each text goes in as one word: byte by byte, the key would cost more than the drawing it
// saves.
std::uint64_t SatelliteTable::DrawnKey() const {
    Fnv1a key;
    for (int i = 0; i < kSlots; ++i) {
        key.AddText(m_strPrn[i].Str());
        key.AddText(m_strElevation[i].Str());
        key.AddText(m_strAzimuth[i].Str());
        key.AddText(m_strSnr[i].Str());
        key.AddText(m_strUsedPrn[i].Str());
        key.Add(m_bUsed[i]);
    }
    key.AddText(m_strFixMode.Str());
    key.Add(m_nInView).Add(m_nUsed).Add(m_bAllTalkers).Add(m_nGroups);
    // Of the groups, what SatellitesInView reads: the slots below each one's count.
    for (int g = 0; g < m_nGroups && g < kMaxGroups; ++g) {
        const Group& group = m_groups[g];
        const int shown = std::clamp(group.inView, 0, kGroupSlots);
        // The count goes in ahead of the slots, so that the key also tells where one group ends
        // and the next begins.
        key.AddWord(static_cast<std::uint64_t>(shown));
        for (int k = 0; k < shown; ++k) {
            // A valid slot's word is never 0, thanks to the added 1: constellation value 1 with
            // number 5 gives 1 + 256 + 327680 = 327937.
            const GroupSatellite& s = group.slots[k];
            // Invalid, or valid with its constellation and number.
            key.AddWord(s.valid ? 1 + (static_cast<std::uint64_t>(s.key.constellation) << 8) +
                                      (static_cast<std::uint64_t>(s.key.number) << 16)
                                : 0);
            if (!s.valid)
                continue;
            key.AddText(s.prn.Str());
            key.AddText(s.elevation.Str());
            key.AddText(s.azimuth.Str());
            key.AddText(s.snr.Str());
        }
    }
    key.Add(m_usedSet);
    return key.Value();
}

void SatelliteTable::SatellitesInView(std::vector<Shown>& out) const {
    out.clear();
    std::uint64_t seen[Constellations::kCount] = {};
    for (int g = 0; g < m_nGroups && g < kMaxGroups; ++g) {
        const Group& group = m_groups[g];
        // The count is the receiver's own and may be anything: -1 becomes 0 and 70 becomes 64,
        // which keeps k inside the slots.
        const int shown = std::clamp(group.inView, 0, kGroupSlots);
        for (int k = 0; k < shown; ++k) {
            const GroupSatellite& s = group.slots[k];
            if (!s.valid)
                continue;
            std::uint64_t& mask = seen[Constellations::Index(s.key.constellation)];
            if (mask & Bit(s.key))
                continue; // the same satellite from another talker or signal: the first counts
            mask |= Bit(s.key);
            out.push_back(Shown{&s, IsUsed(s.key), SnrValue(s.snr)});
        }
    }
    std::sort(out.begin(), out.end(), ByConstellationAndNumber);
}

void SatelliteTable::ChooseBars(const std::vector<Shown>& inView, std::vector<Shown>& bars) {
    // The two vectors must be different ones, as assign may not read from the vector it fills.
    bars.assign(inView.begin(), inView.end());
    const auto count = std::min<size_t>(bars.size(), kSlots);
    // Only the places that are kept get sorted: of 30 satellites the best 12 come first in order,
    // and the other 18, in no particular order, are cut off below.
    std::partial_sort(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(count), bars.end(),
                      BarOrder);
    bars.resize(count);
}

CString SatelliteTable::Label(const SatelliteKey& key) {
    // Number 7 splits into 0 and 7, giving "07"; 100 would put the character after '9' in the tens
    // place.
    const wchar_t label[] = {Constellations::Letter(key.constellation),
                             static_cast<wchar_t>(L'0' + key.number / 10),
                             static_cast<wchar_t>(L'0' + key.number % 10), L'\0'};
    return CString(label); // numbers run to 64: two digits always do
}
