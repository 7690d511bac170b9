#pragma once
// The satellite table: what the decoders write and the Satellite page paints, one value type
// for both (a paint draws from a copy of it). Two layouts, chosen by the talkers setting:
//
// - GP only, the handset's: twelve slots filled by the slot arithmetic of the GSV messages,
//   the used PRNs of the last GSA, and the in-view count of the last GSV group.
// - Any talker: a table per GSV group (talker, and signal where the receiver sends a group per
//   signal), each filled by the same slot arithmetic over 64 slots, every satellite keyed by
//   (constellation, number); the used satellites are the union of the current epoch's GSAs.
//   The page shows the groups' union.
//
// Both layouts keep the counts, "Satellites Used" and the fix mode in the same members.
#include "nmea/Constellations.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

class SatelliteTable {
public:
    static constexpr int kSlots = 12;
    // GSV groups kept apart: talkers (and signals) beyond these are dropped alone.
    static constexpr int kMaxGroups = 8;
    // Slots of one group: 16 messages of four satellites.
    static constexpr int kGroupSlots = 64;

    // The handset's table (GP only).
    CString m_strPrn[kSlots];
    CString m_strElevation[kSlots];
    CString m_strAzimuth[kSlots];
    CString m_strSnr[kSlots];
    CString m_strUsedPrn[kSlots];
    BOOL m_bUsed[kSlots] = {};

    // Both layouts: the mode text for "Mode 2: ", the in-view count (any talker: the sum of
    // the talkers' counts), the used count (any talker: the satellites in the epoch's union).
    CString m_strFixMode{L"N/A"};
    int m_nInView = 0;
    int m_nUsed = 0;

    // Which layout is filled: false for GP only.
    bool m_bAllTalkers = false;

    // One satellite of a group, its texts as received.
    struct GroupSatellite {
        bool valid = false; // false: never written, cleared, or a number naming no satellite
        SatelliteKey key{};
        CString prn, elevation, azimuth, snr;
    };
    // One talker's GSV group: its slots and where its messages stand.
    struct Group {
        char talker[2] = {};
        char signal = 0;      // the NMEA 4.10 signal ID's character; 0 without one
        bool counted = false; // the talker's first group: its count goes into the in-view sum
        int parts = 0;        // the message count of the group under way; 0 for none
        int lastPart = 0;     // the last message number taken
        int inView = 0;       // as message 1 reported it
        GroupSatellite slots[kGroupSlots];
    };
    Group m_groups[kMaxGroups];
    int m_nGroups = 0;
    // The epoch's used satellites, a bit per number (bit n - 1) for each constellation.
    std::uint64_t m_usedSet[Constellations::kCount] = {};
    // The next GSA begins an epoch: set by a GGA or RMC with a new time.
    bool m_bNewEpoch = true;
    // The time field of the last GGA or RMC (its first 15 characters).
    char m_epochTime[16] = {};

    // Makes this table a copy of from for drawing: every member, but of the groups only those
    // in use, since no reading of a table looks past them and copying all of them costs more
    // than the rest of the table. Each member of the table is copied here by name.
    void CopyInUse(const SatelliteTable& from);

    // A key of everything in the table that a drawing of it can show: two tables with the same
    // key are drawn alike. The groups' bookkeeping for the message under way is left out, and
    // so are the slots that SatellitesInView does not read.
    std::uint64_t DrawnKey() const;

    // A satellite as the page shows it in the any-talker layout.
    struct Shown {
        const GroupSatellite* satellite;
        bool used;
        int snr; // the SNR text's value, 0 for an empty one
    };
    // Every satellite in view, each once, by constellation and number: the union of the
    // groups, counting in each the slots below its in-view count.
    void SatellitesInView(std::vector<Shown>& out) const;
    // The twelve (or fewer) that the bars show: the used ones first, then the highest SNR,
    // then constellation and number.
    static void ChooseBars(const std::vector<Shown>& inView, std::vector<Shown>& bars);
    bool IsUsed(const SatelliteKey& key) const;
    // "G05", "R12", "S33": the constellation's letter and the number, at least two digits.
    static CString Label(const SatelliteKey& key);
};
