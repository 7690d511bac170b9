#pragma once
// A window object. The object and its window are separate: the object exists before its
// window is made and after it is destroyed, and a window operation on an object without a
// window does nothing and reports failure. Window operations may be called from any thread;
// the layer carries them to the UI thread.
#include "CCmdTarget.h"
#include "CFont.h"
#include "CString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class NativeWindow;
class CDC;
class CDataExchange;
using HWND = NativeWindow*;

struct CREATESTRUCT {
    DWORD style = 0;
    const wchar_t* lpszName = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    HWND hwndParent = nullptr;
    UINT id = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

constexpr WORD LOWORD(WPARAM w) {
    return static_cast<WORD>(w & 0xFFFF);
}
constexpr WORD HIWORD(WPARAM w) {
    return static_cast<WORD>((w >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(UINT lo, UINT hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16);
}

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    HWND GetSafeHwnd() const { return m_hWnd.load(); }
    static CWnd* FromHandle(HWND h);

    BOOL SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    BOOL SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    CWnd* GetDlgItem(int id) const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    void UpdateWindow();
    // Queues a repaint and returns at once, from any thread. Invalidations gather into one
    // area that is painted at most once a display frame.
    BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE) { InvalidateRect(nullptr, erase); }
    void GetClientRect(RECT* rect) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* callback = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* GetParent() const;

    // A device context for painting; only inside the window's paint handler.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The font the window draws its text in, owned by the window object (UI thread); nullptr
    // without a window.
    CFont* GetFont();

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Dispatches through the message map, then to the window's default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled (nothing is left to do for a
    // paint: the layer validates the window).
    void Default() {}

    // A key of everything the window's paint handler draws from besides the window's size and
    // font: as it stands now, and as the handler's last run found it (UI thread; false: the
    // window cannot tell, the default). Where the key now is that of the drawing on screen,
    // and size and font are too, a repaint would change no pixel and the handler is not run.
    virtual bool DrawingKeyNow(std::uint64_t* key);
    virtual bool DrawingKeyDrawn(std::uint64_t* key);

    // Layer use: binds this object to a native window (or unbinds with nullptr).
    void Attach(HWND h);
    HWND Detach();

protected:
    std::atomic<HWND> m_hWnd{nullptr};
    friend class NativeWindow;

private:
    std::unique_ptr<CFont> m_pFont; // made by GetFont, again when the window's font changes
};
