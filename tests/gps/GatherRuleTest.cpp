// When the reader lets a busy line's bytes gather: reads in quick succession gather, a pause
// ends it, and a stream that fills the buffer while gathering is read at full speed until the
// next pause.
#include "gps/GatherRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Read {
    DWORD tick;
    DWORD bytes;
    bool gathers; // whether the next read waits
};

struct Case {
    const char* legend;
    std::vector<Read> reads;
};

constexpr DWORD kBuffer = 1023;

const Case kCases[] = {
    {"a 115200-baud line that never pauses, then its receiver's second ends",
     {{0, 70, false},     // the first bytes after a quiet spell: nothing to gather yet
      {6, 70, true},      // the next sentence follows closely: the line is busy
      {23, 190, true},    // one gathering's worth
      {40, 200, true},    //
      {1040, 446, false}, // a pause: the first bytes are handed on at once
      {1046, 80, true}}}, // busy again
    {"an epoch that comes whole, once a second",
     {{0, 446, false}, {1000, 446, false}, {2000, 446, false}}},
    {"a stream faster than gathering serves, until it pauses",
     {{0, kBuffer, false},  // a full buffer: more is waiting, read at once
      {1, kBuffer, false},  //
      {2, 300, true},       // drained: gather
      {19, kBuffer, false}, // the gathering filled the buffer: too fast to gather
      {20, 300, false},     // short reads close together no longer gather
      {21, 40, false},      //
      {80, 60, false},      // a pause starts afresh
      {85, 60, true}}},
    {"the clock wrapping round", {{0xFFFFFFFCu, 70, false}, {2, 70, true}}},
};

TEST(GatherRule, GathersWhileTheLineIsBusyAndSlowerThanTheBuffer) {
    for (const Case& c : kCases) {
        GatherRule rule(kBuffer);
        for (size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(rule.AfterRead(c.reads[i].tick, c.reads[i].bytes), c.reads[i].gathers)
                << c.legend << ", read " << i;
    }
}

} // namespace
