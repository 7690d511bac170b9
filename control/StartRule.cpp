/*
 * Judges from the caller's ticks whether a fix ends the current start.
 */
#include "control/StartRule.h"

bool StartRule::IsFixQuality(std::string_view quality) {
    return quality == "1" || quality == "2" || quality == "6";
}

StartRule::Verdict StartRule::Judge(const Start& start, uint32_t fixTick, uint32_t minimumMs) {
    if (start.number == 0 || start.fixTaken)
        return Verdict::NotThisStart;
    // The signed difference survives a wrap: start 0xFFFFFF00 and fix 0x00000400 give 1280 ms.
    const auto sinceStart = static_cast<int32_t>(fixTick - start.tick);
    if (sinceStart < 0)
        return Verdict::NotThisStart;
    if (static_cast<uint32_t>(sinceStart) < minimumMs)
        return Verdict::TooSoon;
    return Verdict::Counts;
}
