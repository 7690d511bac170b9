/*
 * Finds the handler for a message by walking from the map of the object's own class through its
 * base maps, and runs it on the object.
 */
#include "CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP_ENTRY* AFX_MSGMAP::Find(UINT message, UINT code, UINT id) const {
    // The derived map comes first, so its entry hides a base's with the same three values.
    for (const AFX_MSGMAP* map = this; map; map = map->pBaseMap)
        for (const AFX_MSGMAP_ENTRY& e : map->entries)
            if (e.nMessage == message && e.nCode == code && e.nID == id)
                return &e;
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP map(nullptr, {});
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CCmdTarget::DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                                    LRESULT* result) {
    const AFX_MSGMAP_ENTRY* e = GetMessageMap()->Find(message, code, id);
    if (!e)
        return false;
    // False means that no handler ran; one that returns 0 still gives true.
    LRESULT r = e->pfn(this, wParam, lParam);
    if (result)
        *result = r;
    return true;
}

bool CCmdTarget::HasHandler(UINT message, UINT code, UINT id) const {
    return GetMessageMap()->Find(message, code, id) != nullptr;
}
