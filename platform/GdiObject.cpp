/*
 * Keeps the drawing objects behind the handles, with a table of the live ones guarded by one lock.
 * Create and CreateFont enter an object, Acquire and Release count its holders, and Delete removes
 * it once there are none. Stock objects stay outside both the table and the count.
 */
#include "GdiObject.h"

#include <mutex>
#include <unordered_set>

namespace {

// Live counted objects. Handles are checked against it, so a stale or made-up handle is
// refused instead of being followed.
std::mutex g_lock;
std::unordered_set<GdiObject*>& Live() {
    static std::unordered_set<GdiObject*> live;
    return live;
}

} // namespace

HGDIOBJ GdiObject::Create(Kind kind, int width, COLORREF color) {
    auto* obj = new GdiObject(kind, width, color, false);
    std::lock_guard<std::mutex> lock(g_lock);
    Live().insert(obj);
    return obj;
}

HGDIOBJ GdiObject::CreateFont(const LOGFONT& font) {
    auto* obj = new GdiObject(Kind::Font, 0, 0, false);
    obj->m_font = font;
    // Ends the face name even if the caller filled the whole array.
    obj->m_font.lfFaceName[LF_FACESIZE - 1] = 0;
    std::lock_guard<std::mutex> lock(g_lock);
    Live().insert(obj);
    return obj;
}

bool GdiObject::DescribeFont(HGDIOBJ handle, LOGFONT& font) {
    if (!handle)
        return false;
    auto* obj = static_cast<GdiObject*>(handle);
    if (!IsStockHandle(handle)) {
        std::lock_guard<std::mutex> lock(g_lock);
        // The table is searched by address alone, so a stale handle is refused before its memory
        // is read.
        if (!Live().count(obj))
            return false;
    }
    if (obj->m_kind != Kind::Font)
        return false;
    font = obj->m_font;
    return true;
}

bool GdiObject::IsStockHandle(HGDIOBJ handle) {
    return handle == Stock(BLACK_PEN) || handle == Stock(WHITE_BRUSH) ||
           handle == Stock(SYSTEM_FONT);
}

BOOL GdiObject::Delete(HGDIOBJ handle) {
    if (!handle)
        return FALSE;
    if (IsStockHandle(handle))
        return TRUE;
    auto* obj = static_cast<GdiObject*>(handle);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = Live().find(obj);
        // The holder test and the removal share one lock, so no Acquire can take the object in
        // between.
        if (it == Live().end() || obj->m_holders > 0)
            return FALSE;
        Live().erase(it);
    }
    delete obj;
    return TRUE;
}

HGDIOBJ GdiObject::Stock(int id) {
    // Built once, on the first call, so the addresses stay the same and IsStockHandle can compare
    // them.
    static GdiObject blackPen(Kind::Pen, 1, RGB(0, 0, 0), true);
    static GdiObject whiteBrush(Kind::Brush, 0, RGB(255, 255, 255), true);
    static GdiObject ownFont(Kind::Font, 0, 0, true);
    switch (id) {
    case BLACK_PEN:
        return &blackPen;
    case WHITE_BRUSH:
        return &whiteBrush;
    case SYSTEM_FONT:
        return &ownFont;
    default:
        return nullptr;
    }
}

int GdiObject::LiveCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    return static_cast<int>(Live().size());
}

// Each success on a counted object needs one Release, or Delete will go on refusing it.
GdiObject* GdiObject::Acquire(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    if (IsStockHandle(handle))
        return static_cast<GdiObject*>(handle);
    auto* obj = static_cast<GdiObject*>(handle);
    std::lock_guard<std::mutex> lock(g_lock);
    if (!Live().count(obj))
        return nullptr;
    ++obj->m_holders;
    return obj;
}

void GdiObject::Release(GdiObject* obj) {
    if (!obj || obj->m_stock)
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    --obj->m_holders;
}
