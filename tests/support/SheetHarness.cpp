/*
 * Hands the test's body to a modal sheet through g_body, since Hook() receives nothing but the
 * sheet. Hook() runs the body and ends the dialog, which lets DoModal() return and RunMainSheet()
 * delete the sheet.
 */
#include "support/SheetHarness.h"

#include "app/CFixoraApp.h"
#include "res/resource.h"

#include "platform/UiThread.h"
#include "platform/WindowApi.h"

namespace {
std::function<void(CMainSheet&)>* g_body = nullptr;

void Hook(CPropertySheet* sheet) {
    auto* main = static_cast<CMainSheet*>(sheet);
    SetTestForegroundWindow(main->GetSafeHwnd());
    if (g_body)
        (*g_body)(*main);
    ClearTestForegroundWindow();
    main->EndDialog(IDOK);
}
} // namespace

void RunMainSheet(const std::function<void(CMainSheet&)>& body) {
    std::function<void(CMainSheet&)> copy = body;
    g_body = &copy;
    CPropertySheet::SetModalHook(&Hook);
    theApp.m_pMainSheet = new CMainSheet(IDS_APP_TITLE, nullptr, 0);
    theApp.m_pMainSheet->DoModal();
    delete theApp.m_pMainSheet;
    theApp.m_pMainSheet = nullptr;
    CPropertySheet::SetModalHook(nullptr);
    g_body = nullptr;
}

void SelectTab(CMainSheet& sheet, int index) {
    sheet.SetActivePage(index);
    // Handles what the page change left queued before the test goes on.
    UiThread::ProcessPending();
}
