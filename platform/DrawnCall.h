#pragma once
// One drawing call as a window's paint keeps it (PaintDamage): every pixel it may change, and
// a key of everything that decides what it puts there.
#include <cstdint>
#include <vector>

struct DrawnCall {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom left out
    std::uint64_t key = 0;
    bool operator==(const DrawnCall& other) const {
        return key == other.key && left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};
using DrawnCalls = std::vector<DrawnCall>;
