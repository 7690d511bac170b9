// Placeholder until the drawing half of the layer lands.
#include "GdiApi.h"

#include <atomic>

namespace {
std::atomic<int> g_live{0};
struct Obj {
    int kind;
    COLORREF color;
};
} // namespace

HPEN CreatePen(int, int, COLORREF color) {
    ++g_live;
    return new Obj{0, color};
}

HBRUSH CreateSolidBrush(COLORREF color) {
    ++g_live;
    return new Obj{1, color};
}

BOOL DeleteObject(HGDIOBJ obj) {
    if (!obj)
        return FALSE;
    delete static_cast<Obj*>(obj);
    --g_live;
    return TRUE;
}

int GdiLiveObjectCount() { return g_live.load(); }
