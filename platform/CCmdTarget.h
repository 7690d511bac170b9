#pragma once
// Message maps: a static table per class that binds a message (and, for commands, a control
// id and notification code) to a member function. The entries are made by function templates,
// so a handler of the wrong shape does not compile.
#include "CObject.h"
#include "WinConst.h"

#include <functional>
#include <initializer_list>
#include <vector>

class CCmdTarget;
struct CREATESTRUCT;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode; // notification code, for WM_COMMAND
    UINT nID;   // control or command id, for WM_COMMAND; 0 otherwise
    std::function<LRESULT(CCmdTarget*, WPARAM, LPARAM)> pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;
    std::vector<AFX_MSGMAP_ENTRY> entries;

    AFX_MSGMAP(const AFX_MSGMAP* base, std::initializer_list<AFX_MSGMAP_ENTRY> e)
        : pBaseMap(base), entries(e) {}
    const AFX_MSGMAP_ENTRY* Find(UINT message, UINT code, UINT id) const;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

    // Runs the handler bound to the message, if any; true when one ran.
    bool DispatchMessageMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                            LRESULT* result);
    bool HasHandler(UINT message, UINT code = 0, UINT id = 0) const;
};

namespace msgmap_detail {
template <class T> T* As(CCmdTarget* p) {
    return static_cast<T*>(p);
}
} // namespace msgmap_detail

// Button click of control id.
template <class T> AFX_MSGMAP_ENTRY ON_BN_CLICKED(UINT id, void (T::*fn)()) {
    return {WM_COMMAND, BN_CLICKED, id, [fn](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {
                (msgmap_detail::As<T>(p)->*fn)();
                return 0;
            }};
}

// Selection change of combo box id.
template <class T> AFX_MSGMAP_ENTRY ON_CBN_SELCHANGE(UINT id, void (T::*fn)()) {
    return {WM_COMMAND, CBN_SELCHANGE, id, [fn](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {
                (msgmap_detail::As<T>(p)->*fn)();
                return 0;
            }};
}

// Menu or soft-key command id.
template <class T> AFX_MSGMAP_ENTRY ON_COMMAND(UINT id, void (T::*fn)()) {
    return {WM_COMMAND, 0, id, [fn](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {
                (msgmap_detail::As<T>(p)->*fn)();
                return 0;
            }};
}

template <class T> AFX_MSGMAP_ENTRY ON_WM_TIMER(void (T::*fn)(UINT_PTR)) {
    return {WM_TIMER, 0, 0, [fn](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT {
                (msgmap_detail::As<T>(p)->*fn)(static_cast<UINT_PTR>(w));
                return 0;
            }};
}

template <class T> AFX_MSGMAP_ENTRY ON_WM_PAINT(void (T::*fn)()) {
    return {WM_PAINT, 0, 0, [fn](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {
                (msgmap_detail::As<T>(p)->*fn)();
                return 0;
            }};
}

template <class T> AFX_MSGMAP_ENTRY ON_WM_CREATE(int (T::*fn)(CREATESTRUCT*)) {
    return {WM_CREATE, 0, 0, [fn](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT {
                return (msgmap_detail::As<T>(p)->*fn)(reinterpret_cast<CREATESTRUCT*>(l));
            }};
}
