#pragma once
// A width and a height, as the class library's extent calls return them.
#include "WinTypes.h"

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(LONG width, LONG height) : SIZE{width, height} {}
    bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
};
