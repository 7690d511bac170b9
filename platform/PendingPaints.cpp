#include "PendingPaints.h"

#include "NativeWindow.h"
#include "UiThread.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
    PendingPaints::Area area;
    bool asked = false; // the UI thread has been asked to paint and has not taken the area yet
    uint64_t invalidations = 0;
};

std::mutex g_mutex;

std::unordered_map<NativeWindow*, Entry>& Entries() {
    static std::unordered_map<NativeWindow*, Entry> entries;
    return entries;
}

} // namespace

void PendingPaints::Invalidate(NativeWindow* h, const QRect* rect) {
    if (!h)
        return;
    bool ask = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Entry& e = Entries()[h];
        ++e.invalidations;
        if (!rect)
            e.area.whole = true;
        else if (!e.area.whole)
            e.area.region += *rect;
        ask = !e.asked;
        e.asked = true;
    }
    if (ask) {
        // The handle is only compared until the UI thread knows the window is still there.
        UiThread::Post([h] {
            if (NativeWindow::IsAlive(h))
                h->SchedulePaint();
            else
                Forget(h); // invalidated as it went: nothing may stay asked for its address
        });
    }
}

void PendingPaints::Expect(NativeWindow* h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Entries()[h].asked = true;
}

PendingPaints::Area PendingPaints::Take(NativeWindow* h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Entries().find(h);
    if (it == Entries().end())
        return {};
    Area area = std::move(it->second.area);
    it->second.area = Area{};
    it->second.asked = false;
    return area;
}

void PendingPaints::Forget(NativeWindow* h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Entries().erase(h);
}

uint64_t PendingPaints::Invalidations(NativeWindow* h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Entries().find(h);
    return it == Entries().end() ? 0 : it->second.invalidations;
}
