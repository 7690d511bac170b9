#pragma once
// What counts as a start's first fix, for the Settings page's start test and for the
// command-line campaign alike: a fix quality that means a position, at least a second after
// the start's command went out, and one fix per start. No window and no clock of its own: the
// caller hands in the ticks, each stamped where it happened (the fix's where its bytes were
// read), so a fix handled late is still judged by when it arrived.
#include <cstdint>
#include <string_view>

class StartRule {
public:
    enum class Verdict {
        NotThisStart, // no start under way, its fix already taken, or the fix came before it
        TooSoon,      // within the minimum interval: the receiver's answer to an earlier start
        Counts,       // the start's first fix
    };

    // One start as the tester sees it. The number counts starts from 1; 0 is "none yet".
    struct Start {
        unsigned number = 0;
        uint32_t tick = 0; // milliseconds, a wrapping 32-bit count
        bool fixTaken = false;
    };

    static constexpr uint32_t kMinimumMs = 1000;

    // GGA fix quality 1 (GPS), 2 (differential) or 6 (dead reckoning), as its field's text.
    static bool IsFixQuality(std::string_view quality);
    // The verdict on a fix that arrived at fixTick. Ticks wrap: a fix up to 2^31 ms after the
    // start is after it, one from before it never counts.
    static Verdict Judge(const Start& start, uint32_t fixTick, uint32_t minimumMs = kMinimumMs);
};
