// The satellites fly orbits over the receiver: they move a little from epoch to epoch,
// the sky comes back after a sidereal day, and signals follow elevation.

#include "ReceivedEpoch.h"
#include "ReceiverProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// The shorter way round the circle: from 359 to 1 the difference is 358, and 360 - 358 gives a
// step of 2.
int AzimuthStep(int from, int to) {
    const int d = std::abs(to - from) % 360;
    return std::min(d, 360 - d);
}

// Stops at the first epoch that cannot be read and returns what it has, so the caller must check
// the size.
std::vector<ReceivedEpoch> ReadEpochs(ReceiverProcess& receiver, int count) {
    std::vector<ReceivedEpoch> epochs;
    for (int i = 0; i < count; ++i) {
        auto e = ReceivedEpoch::Read(receiver);
        if (!e) {
            break;
        }
        epochs.push_back(std::move(*e));
    }
    return epochs;
}

TEST(SkyMotion, SatellitesMoveALittleEachEpochAndLeaveOnlyLow) {
    // One epoch per 10 simulated seconds, 30 epochs a second: five minutes of sky.
    ReceiverProcess receiver({"--seed", "21", "--rate", "0.1", "--time-scale", "300"});
    ASSERT_TRUE(receiver.Connect());
    // 31 epochs give 30 steps of 10 s, the five minutes.
    const std::vector<ReceivedEpoch> epochs = ReadEpochs(receiver, 31);
    ASSERT_EQ(epochs.size(), 31u);

    // Net change for each PRN over the run. Steps are added with their sign, so a value that
    // flickers up one degree and back down adds up to 0 and does not count as movement.
    std::map<std::string, int> elevationChange;
    for (std::size_t i = 1; i < epochs.size(); ++i) {
        const ReceivedEpoch& before = epochs[i - 1];
        const ReceivedEpoch& after = epochs[i];
        ASSERT_NEAR(after.SecondsOfDay() - before.SecondsOfDay(), 10.0, 1e-6);
        // 90 is the highest possible elevation, so the first satellite replaces it or equals it.
        // The lowest one is needed before the next loop, which may excuse a satellite for being
        // it.
        int lowest = 90;
        for (const auto& sat : before.satellites) {
            lowest = std::min(lowest, sat.elevation);
        }
        for (const auto& sat : before.satellites) {
            const auto* next = after.Find(sat.prn);
            if (next == nullptr) {
                // Setting below the horizon, or pushed out of the twelve by one rising.
                EXPECT_TRUE(sat.elevation <= 2 || sat.elevation == lowest)
                    << "PRN " << sat.prn << " vanished at elevation " << sat.elevation;
                continue;
            }
            // A GPS satellite crosses the sky in hours: under a degree in 10 s, more
            // in azimuth only close to the zenith.
            EXPECT_LE(std::abs(next->elevation - sat.elevation), 1) << "PRN " << sat.prn;
            if (sat.elevation < 80) {
                EXPECT_LE(AzimuthStep(sat.azimuth, next->azimuth), 3) << "PRN " << sat.prn;
            }
            elevationChange[sat.prn] += next->elevation - sat.elevation;
        }
        // The loop above goes through the earlier epoch and cannot see newcomers, so they are
        // looked for in the later one. Together the two loops cover both ways the list can change.
        for (const auto& sat : after.satellites) {
            if (before.Find(sat.prn) == nullptr) {
                EXPECT_LE(sat.elevation, 12) << "PRN " << sat.prn << " appeared high in the sky";
            }
        }
    }
    int moved = 0;
    for (const auto& [prn, change] : elevationChange) {
        moved += std::abs(change) >= 1 ? 1 : 0;
    }
    EXPECT_GE(moved, 3) << "in five minutes several satellites change elevation";
}

// Starts a new receiver with the same seed for each call, so the skies differ only by the time
// given. A failed connection or read yields an empty list.
std::vector<ReceivedEpoch::InView> SkyAt(const char* utc) {
    ReceiverProcess receiver({"--seed", "22", "--time-scale", "20", "--utc", utc});
    if (!receiver.Connect()) {
        return {};
    }
    auto e = ReceivedEpoch::Read(receiver);
    return e ? e->satellites : std::vector<ReceivedEpoch::InView>{};
}

TEST(SkyMotion, SkyRepeatsAfterOneSiderealDay) {
    // Half-sidereal-day orbits: the same geometry 23 h 56 min 4 s later.
    const auto first = SkyAt("2024-03-10T08:00:00");
    // A sidereal day is 3 min 56 s short of 24 hours, hence 07:56:04 on the next day. In that time
    // a GPS satellite completes two orbits while the Earth turns once, which puts both back in the
    // same relative position.
    const auto again = SkyAt("2024-03-11T07:56:04");
    const auto halfDay = SkyAt("2024-03-10T20:00:00");
    ASSERT_FALSE(first.empty());
    // Must be fatal, as the loop uses one index for both lists. The PRNs have to come in the same
    // order too.
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].prn, again[i].prn);
        EXPECT_LE(std::abs(first[i].elevation - again[i].elevation), 1) << first[i].prn;
        EXPECT_LE(AzimuthStep(first[i].azimuth, again[i].azimuth), 2) << first[i].prn;
    }
    // Sets compare which satellites are up, regardless of the order in which they are listed.
    std::set<std::string> a, b;
    for (const auto& s : first) {
        a.insert(s.prn);
    }
    for (const auto& s : halfDay) {
        b.insert(s.prn);
    }
    // After about twelve hours the satellites have made one orbit but the Earth only half a turn,
    // so the receiver looks at other satellites.
    EXPECT_NE(a, b) << "twelve hours later another part of the constellation is up";
}

TEST(SkyMotion, SignalIsStrongerHighInTheSkyThanLow) {
    int pairs = 0;
    for (const char* seed : {"31", "32", "33", "34"}) {
        ReceiverProcess receiver({"--seed", seed, "--time-scale", "20"});
        ASSERT_TRUE(receiver.Connect());
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        for (const auto& high : e->satellites) {
            for (const auto& low : e->satellites) {
                // Compares each high satellite with each low one from the same epoch. The ranges
                // do not overlap, so a satellite is never paired with itself, and those between 15
                // and 60 degrees are left out. Untracked satellites have no strength to compare.
                if (high.elevation >= 60 && low.elevation <= 15 && !high.snr.empty() &&
                    !low.snr.empty()) {
                    EXPECT_GT(std::atoi(high.snr.c_str()), std::atoi(low.snr.c_str()))
                        << "PRN " << high.prn << " at " << high.elevation << " vs PRN " << low.prn
                        << " at " << low.elevation;
                    ++pairs;
                }
            }
        }
        for (const auto& sat : e->satellites) {
            // Such satellites may still be listed in view, but must carry no signal strength.
            if (sat.elevation < 5) {
                EXPECT_TRUE(sat.snr.empty()) << "PRN " << sat.prn << " tracked below the mask";
            }
        }
    }
    // With no pair found, the comparison above would never run and the test would pass without
    // checking anything.
    EXPECT_GT(pairs, 0) << "the seeds chosen must give high and low satellites";
}

TEST(SkyMotion, SeedChoosesTheConstellation) {
    // Equal skies collapse into one entry, so three entries at the end mean that each seed gave a
    // different one.
    std::set<std::vector<std::string>> skies;
    for (const char* seed : {"41", "42", "43"}) {
        ReceiverProcess receiver({"--seed", seed, "--time-scale", "20"});
        ASSERT_TRUE(receiver.Connect());
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        std::vector<std::string> prns;
        for (const auto& sat : e->satellites) {
            // The elevation is part of the entry, as in "12/45", so the same satellites at other
            // heights count as a different sky.
            prns.push_back(sat.prn + "/" + std::to_string(sat.elevation));
        }
        skies.insert(prns);
    }
    EXPECT_EQ(skies.size(), 3u);
}

} // namespace
