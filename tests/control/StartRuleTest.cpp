// The start rule: which fix is a start's first, by ticks alone.
#include "control/StartRule.h"
#include "support/FixQualities.h"

#include <gtest/gtest.h>

namespace {

using V = StartRule::Verdict;

struct RuleCase {
    const char* legend;
    // Braced as the start's number, its tick and whether its fix was already taken; number 0
    // stands for no start yet.
    StartRule::Start start;
    uint32_t fixTick;
    V expected;
};

// Ages are unsigned 32-bit differences, so a wrap does no harm: 0x00000400 - 0xFFFFFF00 is 0x500,
// or 1280 ms, and counts, while 0x00000010 gives 272 ms, too soon. A fix stamped before its start
// must come out as NotThisStart, not as a huge age.
const RuleCase kCases[] = {
    {"no start yet", {0, 0, false}, 5000, V::NotThisStart},
    {"a second after the start counts", {1, 10000, false}, 11000, V::Counts},
    {"just under a second is too soon", {1, 10000, false}, 10999, V::TooSoon},
    {"the very instant of the start is too soon", {3, 10000, false}, 10000, V::TooSoon},
    {"a fix stamped before its start never counts", {2, 10000, false}, 9999, V::NotThisStart},
    {"an hour before is not an hour and a bit after", {2, 3600000, false}, 1, V::NotThisStart},
    {"a start's fix is taken once", {4, 10000, true}, 20000, V::NotThisStart},
    {"across the tick's wrap", {5, 0xFFFFFF00u, false}, 0x00000400u, V::Counts},
    {"just before the wrap, too soon", {5, 0xFFFFFF00u, false}, 0x00000010u, V::TooSoon},
};

TEST(StartRule, JudgesEachFixByItsTicks) {
    for (const RuleCase& c : kCases)
        EXPECT_EQ(StartRule::Judge(c.start, c.fixTick), c.expected) << c.legend;
}

TEST(StartRule, AShorterMinimumIsTheCallersChoice) {
    // The third argument replaces the default minimum of 1000 ms: an age of 200 passes 100, and 50
    // below does not.
    EXPECT_EQ(StartRule::Judge({1, 1000, false}, 1200, 100), V::Counts);
    EXPECT_EQ(StartRule::Judge({1, 1000, false}, 1050, 100), V::TooSoon);
}

TEST(StartRule, OnlyPositionQualitiesAreFixes) {
    // The quotes keep an empty or padded quality readable in a failure message.
    for (const FixQualityCase& c : kFixQualities)
        EXPECT_EQ(StartRule::IsFixQuality(c.quality), c.fix) << '"' << c.quality << '"';
}

} // namespace
