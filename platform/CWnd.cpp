/*
 * Binds a window object to a native window and maps the class library's calls onto its Qt widget.
 * The object and the native window point at each other: m_hWnd one way, the owner the other.
 * Methods that read or change the widget go through UiThread::Invoke, load the handle there and
 * return a neutral value when it is null; GetDC and GetFont refuse other threads instead. Messages
 * reach WindowProc, which tries the message map and then falls back on the native window's own
 * handling.
 */
#include "CWnd.h"

#include "CDC.h"
#include "CDataExchange.h"
#include "CFont.h"
#include "FontDescription.h"
#include "NativeWindow.h"
#include "PendingPaints.h"
#include "UiThread.h"

#include <QPainter>
#include <QWidget>

#include <cstring>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // Built on the first call and linked to the base's map, so a message not listed here is looked
    // up there. The derived classes repeat this pattern.
    static const AFX_MSGMAP map(CCmdTarget::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

CWnd::~CWnd() {
    // A window object going away leaves its window behind unbound, never dangling.
    HWND h = m_hWnd.load();
    if (h) {
        UiThread::Invoke([this] {
            // The handle is read again on the UI thread, since the window may have gone in the
            // meantime. The owner is cleared only if it is still this object, as another one may
            // have been attached since.
            if (HWND w = m_hWnd.load(); w && w->Owner() == this)
                w->SetOwner(nullptr);
        });
    }
}

CWnd* CWnd::FromHandle(HWND h) {
    return h ? h->Wrapper() : nullptr;
}

// Sets both directions of the link. A window held before is not released here; Detach does that.
void CWnd::Attach(HWND h) {
    m_hWnd.store(h);
    if (h)
        h->SetOwner(this);
}

HWND CWnd::Detach() {
    // The exchange takes the handle and clears it in one step, so two callers cannot both get it.
    HWND h = m_hWnd.exchange(nullptr);
    if (h && h->Owner() == this)
        h->SetOwner(nullptr);
    return h;
}

BOOL CWnd::SetWindowText(LPCTSTR text) {
    // The copy turns a null text into an empty one, so the handler gets a real pointer.
    CString t(text);
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load()) {
            h->Handle(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.GetString()));
            ok = TRUE;
        }
    });
    return ok;
}

void CWnd::GetWindowText(CString& text) const {
    // Filled on the UI thread and assigned afterwards, so the caller's text becomes empty when
    // there is no window.
    CString t;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load())
            t = h->Text();
    });
    text = t;
}

int CWnd::GetWindowTextLength() const {
    int n = 0;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load())
            n = static_cast<int>(h->Handle(WM_GETTEXTLENGTH, 0, 0));
    });
    return n;
}

BOOL CWnd::SetDlgItemText(int id, LPCTSTR text) {
    CString t(text);
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        HWND h = m_hWnd.load();
        // The child is looked up by its control id under this window; a missing window and a
        // missing child both end in FALSE.
        if (HWND c = h ? h->FindChild(id) : nullptr) {
            c->SetText(t);
            ok = TRUE;
        }
    });
    return ok;
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    CString t;
    UiThread::Invoke([&] {
        HWND h = m_hWnd.load();
        if (HWND c = h ? h->FindChild(id) : nullptr)
            t = c->Text();
    });
    text = t;
    return text.GetLength();
}

CWnd* CWnd::GetDlgItem(int id) const {
    CWnd* w = nullptr;
    UiThread::Invoke([&] {
        HWND h = m_hWnd.load();
        // The child window may exist while the result is null: what comes back is the object its
        // handle reports, not the handle.
        if (HWND c = h ? h->FindChild(id) : nullptr)
            w = c->Wrapper();
    });
    return w;
}

// Returns the state before the call, not success: TRUE means the window had been disabled. A
// missing window gives FALSE as well.
BOOL CWnd::EnableWindow(BOOL enable) {
    BOOL wasDisabled = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load(); h && h->Widget()) {
            wasDisabled = h->Widget()->isEnabled() ? FALSE : TRUE;
            h->Widget()->setEnabled(enable != 0);
        }
    });
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    BOOL r = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load(); h && h->Widget())
            r = h->Widget()->isEnabled() ? TRUE : FALSE;
    });
    return r;
}

// Returns whether the window was visible before the call. Commands other than SW_HIDE all just
// show it.
BOOL CWnd::ShowWindow(int cmd) {
    BOOL wasVisible = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load(); h && h->Widget()) {
            wasVisible = h->Widget()->isVisible() ? TRUE : FALSE;
            h->Widget()->setVisible(cmd != SW_HIDE);
        }
    });
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    BOOL r = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load(); h && h->Widget())
            r = h->Widget()->isVisible() ? TRUE : FALSE;
    });
    return r;
}

void CWnd::UpdateWindow() {
    UiThread::Invoke([&] {
        // repaint paints at once, before the call returns, where InvalidateRect only gathers the
        // area. A hidden window is passed over.
        if (HWND h = m_hWnd.load(); h && h->Widget() && h->Widget()->isVisible())
            h->Widget()->repaint();
    });
}

BOOL CWnd::InvalidateRect(const RECT* rect, BOOL) {
    HWND target = m_hWnd.load();
    if (!target)
        return FALSE;
    // The area gathers until the window's next paint, which comes at most once a display
    // frame; the window is named by its handle, since this object may go before the paint.
    if (rect) {
        // The right and bottom edges lie outside the area, so the size is a plain difference: left
        // 10 and right 30 give a width of 20.
        const QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        PendingPaints::Invalidate(target, &r);
    } else {
        // A null rectangle is passed on as it is, with no area named.
        PendingPaints::Invalidate(target, nullptr);
    }
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect)
        return;
    RECT r;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load(); h && h->Widget()) {
            r.right = h->Widget()->width();
            r.bottom = h->Widget()->height();
        }
    });
    *rect = r;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load())
            r = h->Send(message, wParam, lParam);
    });
    return r;
}

// Returns the id on success and 0 without a window. The callback argument is ignored.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) {
    UINT_PTR r = 0;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load()) {
            h->SetTimer(id, elapse);
            r = id;
        }
    });
    return r;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    BOOL r = FALSE;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load())
            r = h->KillTimer(id) ? TRUE : FALSE;
    });
    return r;
}

CWnd* CWnd::GetParent() const {
    CWnd* p = nullptr;
    UiThread::Invoke([&] {
        if (HWND h = m_hWnd.load())
            if (HWND ph = h->ParentWindow())
                p = ph->Wrapper();
    });
    return p;
}

// The caller owns the result and gives it back through ReleaseDC. It is null off the UI thread,
// and also when the window is neither painting nor sketching, so callers must check it.
CDC* CWnd::GetDC() {
    if (!UiThread::IsUiThread())
        return nullptr;
    HWND h = m_hWnd.load();
    if (!h)
        return nullptr;
    // While a painter is active the context draws through it, so it must not be kept beyond that
    // paint.
    if (QPainter* painter = h->ActivePainter()) {
        auto* dc = new CDC(painter);
        if (DrawnCalls* kept = h->DrawingKept())
            dc->KeepDrawing(kept, h->PaintRegion());
        return dc;
    }
    // With no painter, a sketching window gets a context tied to its kept drawing calls, with the
    // widget's font to go by.
    if (h->Sketching() && h->Widget()) {
        auto* dc = new CDC();
        dc->SketchFor(h->DrawingKept(), h->Widget(), h->Widget()->font());
        return dc;
    }
    return nullptr;
}

int CWnd::ReleaseDC(CDC* dc) {
    delete dc;
    return dc ? 1 : 0;
}

// The font belongs to this object and is reused while the widget's font stays the same. After a
// change the next call replaces it, and a pointer returned earlier is then dead.
CFont* CWnd::GetFont() {
    HWND h = m_hWnd.load();
    if (!UiThread::IsUiThread() || !h || !h->Widget())
        return nullptr;
    const LOGFONT now = FontDescription::Of(h->Widget()->font(), h->Widget());
    LOGFONT kept;
    // The comparison covers the whole structure byte by byte, so a difference in any field makes a
    // new font.
    if (m_pFont && m_pFont->GetLogFont(&kept) && std::memcmp(&kept, &now, sizeof now) == 0)
        return m_pFont.get();
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFontIndirect(&now);
    return m_pFont.get();
}

// Needs an attached window. The derived class's DoDataExchange does the moving, in the direction
// the flag gives; FALSE is what a page passes from OnInitDialog to fill its controls.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd.load())
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// Destroys the window, not this object, which can be attached to a new one later. A second call
// finds no handle and returns FALSE.
BOOL CWnd::DestroyWindow() {
    BOOL r = FALSE;
    UiThread::Invoke([&] {
        HWND h = m_hWnd.load();
        if (!h)
            return;
        QWidget* w = h->Widget();
        delete w; // takes the native window and every child with it
        m_hWnd.store(nullptr);
        r = TRUE;
    });
    return r;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

// By default there is no key: the argument is left untouched and false says so. A derived class
// overrides this together with DrawingKeyDrawn.
bool CWnd::DrawingKeyNow(std::uint64_t*) {
    return false;
}

bool CWnd::DrawingKeyDrawn(std::uint64_t*) {
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    UINT code = 0, id = 0;
    // A command packs two numbers into wParam: 0x00010064 is code 1 from id 100. Other messages
    // are looked up with both at 0.
    if (message == WM_COMMAND) {
        id = LOWORD(wParam);
        code = HIWORD(wParam);
    }
    // The result counts only when a handler was found; otherwise the message goes on to the
    // default handling.
    if (DispatchMessageMap(message, code, id, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

// Handles the message directly on the calling thread, without UiThread::Invoke, and does not go
// back through the message map, so a handler can call it without reaching itself again.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = m_hWnd.load();
    return h ? h->Handle(message, wParam, lParam) : 0;
}
