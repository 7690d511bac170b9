/*
 * Runs a tabbed sheet as a modal dialog. DoModal builds the dialog with one tab and one empty
 * container per page, activates the start page, runs the dialog's loop and tears the window down.
 * A page's controls are made later, when ActivatePage first reaches it, and page, tab and
 * container share one index. Tab changes from the user and from SetActivePage meet in the tab
 * bar's signal, which calls ActivatePage. SetActivePage, EndDialog and DestroyWindow go through
 * UiThread::Invoke and look at m_dialog there, so they do nothing once the dialog is gone.
 */
#include "CPropertySheet.h"

#include "DialogBuilder.h"
#include "NativeWindow.h"
#include "QuitSignals.h"
#include "SheetDialog.h"
#include "UiMetrics.h"
#include "UiThread.h"
#include "WindowApi.h"

#include "Resources.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// FIXORA_TRACE_STARTUP=1 says on standard error when the first sheet has been shown and
// painted (the event loop's first turn after the show), for start-up measurements.
void TraceFirstSheet() {
    static bool traced = false;
    if (traced || !std::getenv("FIXORA_TRACE_STARTUP"))
        return;
    traced = true;
    timespec now{}, wall{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    clock_gettime(CLOCK_REALTIME, &wall);
    // The process's start, in clock ticks since boot: field 22 of /proc/self/stat.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The process name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last ')'. Two characters on is the start of field 3.
    const size_t paren = line.rfind(')');
    double startTicks = 0;
    if (paren != std::string::npos) {
        const char* p = line.c_str() + paren + 2;
        // Each space passed raises the count; when it reaches 22 the loop's own step has already
        // moved p to the first character of that field.
        for (int field = 3; field < 22 && *p; ++p)
            field += *p == ' ';
        startTicks = std::atof(p);
    }
    // Ticks become seconds before the subtraction: with 100 ticks a second, a start at 12345 ticks
    // is 123.45 s, and a clock now at 123.95 s gives 500 ms.
    const double ms = (now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK)) * 1e3;
    std::fprintf(stderr,
                 "fixora: first sheet painted %.0f ms after the process started (at %lld.%06ld)\n",
                 ms, static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
}

} // namespace

std::atomic<CPropertySheet*> CPropertySheet::s_modal{nullptr};
void (*CPropertySheet::s_modalHook)(CPropertySheet*) = nullptr;

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_nStartPage(selectPage) {
    if (const wchar_t* s = ResLoadString(captionId))
        m_strCaption = s;
    // The index is set before a window exists, so GetActivePage names the start page from the
    // outset and the first ActivatePage sees no other page to deactivate.
    m_nActive.store(static_cast<int>(selectPage));
}

CPropertySheet::~CPropertySheet() = default;

const AFX_MSGMAP* CPropertySheet::GetThisMessageMap() {
    static const AFX_MSGMAP map(CWnd::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CPropertySheet::GetMessageMap() const {
    return GetThisMessageMap();
}

// The sheet keeps the bare pointer and does not delete it, so the page must live until DoModal has
// returned. Tabs are made at the start of DoModal; a page added later gets none.
void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_pages.size())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!GetPage(index))
        return FALSE;
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        if (!m_dialog)
            return;
        // Choosing the tab that is already current raises no signal, so the page is not activated
        // twice; the call still reports TRUE.
        m_dialog->Tabs()->setCurrentIndex(index); // activates through the tab bar's signal
        ok = TRUE;
    });
    return ok;
}

void CPropertySheet::ActivatePage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page || !m_dialog)
        return;
    // A page that never got a window was never shown, so it is not told that it loses activation.
    if (CPropertyPage* old = GetActivePage(); old && old != page && old->GetSafeHwnd())
        old->OnKillActive();
    QWidget* container = m_dialog->Pages()->widget(index);
    // The window is made on the first visit and kept; later visits only bring its container to the
    // front.
    if (!page->GetSafeHwnd()) {
        page->CreatePageWindow(container);
        if (HWND h = page->GetSafeHwnd())
            h->Widget()->show();
    }
    m_dialog->Pages()->setCurrentIndex(index);
    // Stored before OnSetActive, so a page that asks the sheet for the active page from there
    // finds itself.
    m_nActive.store(index);
    page->OnSetActive();
}

BOOL CPropertySheet::OnInitDialog() {
    ActivatePage(static_cast<int>(m_nStartPage));
    return TRUE;
}

int CPropertySheet::DoModal() {
    int result = IDCANCEL;
    auto* dlg = new SheetDialog();
    m_dialog = dlg;
    dlg->setWindowTitle(QString::fromStdWString(m_strCaption.Str()));
    dlg->setFont(UiMetrics::DialogFont());
    dlg->Tabs()->setFont(UiMetrics::DialogFont());
    auto* native = new NativeWindow(dlg, -1);
    Attach(native);
    // The lambda keeps the native window's pointer, not the sheet, and lives in the dialog it
    // reports on.
    dlg->onActivation = [native](bool active) {
        if (active)
            NoteForegroundWindow(native);
        else
            NoteWindowGone(native);
    };

    // The stack takes the largest width and the largest height separately: pages of 300x200 and
    // 240x260 give 300x260. A page whose template is not found adds nothing to the size but still
    // gets its container and tab, which keeps the indexes in step.
    int w = 0, h = 0;
    for (CPropertyPage* p : m_pages) {
        auto* container = new QWidget(dlg->Pages());
        if (const DialogTemplate* tpl = ResFindDialog(p->GetTemplateId())) {
            w = std::max(w, DialogBuilder::PagePixelWidth(*tpl));
            h = std::max(h, DialogBuilder::PagePixelHeight(*tpl));
        }
        dlg->Pages()->addWidget(container);
        dlg->Tabs()->addTab(QString::fromStdWString(p->GetCaption().Str()));
    }
    dlg->Pages()->setFixedSize(w, h);
    dlg->Tabs()->setCurrentIndex(static_cast<int>(m_nStartPage));

    s_modal.store(this);
    OnInitDialog();
    // Connected only now, because adding the first tab and choosing the start tab also change the
    // current index; heard earlier, they would activate pages before OnInitDialog does.
    QObject::connect(dlg->Tabs(), &QTabBar::currentChanged, dlg,
                     [this](int i) { ActivatePage(i); });

    if (m_pParentWnd)
        m_pParentWnd->EnableWindow(FALSE);
    dlg->show();
    dlg->activateWindow();
    dlg->raise();
    // A zero timer fires once an event loop turns, so this runs inside exec below and not here.
    // With the dialog as its context, the call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, dlg, [] { TraceFirstSheet(); });
    if (s_modalHook) {
        // The hook is copied so that a later SetModalHook does not change what this run calls.
        auto hook = s_modalHook;
        QTimer::singleShot(0, dlg, [this, hook] { hook(this); });
    }
    // A quit heard before the sheet's own loop (in a loop that ran while it was being made)
    // found no sheet to end: it ends now, as if heard a moment later.
    if (!QuitSignals::Requested())
        result = dlg->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    // Cleared before the dialog is deleted, so RunningModal does not hand out a sheet whose dialog
    // has gone.
    s_modal.store(nullptr);
    dlg->hide();
    if (m_pParentWnd)
        m_pParentWnd->EnableWindow(TRUE);
    DestroyWindow();
    return result;
}

// Ends the loop in DoModal, which translates the dialog's code back. Only IDOK survives the trip;
// other values come out of DoModal as IDCANCEL.
void CPropertySheet::EndDialog(int result) {
    UiThread::Invoke([&] {
        if (m_dialog)
            m_dialog->done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
    });
}

BOOL CPropertySheet::DestroyWindow() {
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        if (!m_dialog)
            return;
        // The handle is reported gone while it still names a live window; the delete below ends
        // that.
        if (HWND h = m_hWnd.load())
            NoteWindowGone(h);
        delete m_dialog; // takes the pages' windows and their controls with it
        m_dialog = nullptr;
        m_hWnd.store(nullptr);
        ok = TRUE;
    });
    return ok;
}
