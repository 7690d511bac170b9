/*
 * Turns a menu-bar resource into a SoftKeyBar on the sheet that is running modally, working on the
 * UI thread, and answers the remaining shell calls with fixed values.
 */
#include "ShellApi.h"

#include "CPropertySheet.h"
#include "NativeWindow.h"
#include "SheetDialog.h"
#include "SoftKeyBar.h"
#include "UiThread.h"

#include "Resources.h"

BOOL SHInitExtraControls() {
    return TRUE;
}

BOOL SHFrameSetup(HWND, DWORD) {
    return TRUE;
}

void* AfxGetResourceHandle() {
    // Only the address matters: a non-null handle that stays the same for the whole run.
    static int module = 0;
    return &module;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || info->cbSize != sizeof(SHMENUBARINFO))
        return FALSE;
    const MenuBarTemplate* tpl = ResFindMenuBar(info->nToolBarId);
    if (!tpl)
        return FALSE;
    BOOL ok = FALSE;
    UiThread::Invoke([&] {
        CPropertySheet* sheet = CPropertySheet::RunningModal();
        if (!sheet || !sheet->Dialog() || !sheet->GetSafeHwnd())
            return;
        HWND target = sheet->GetSafeHwnd();
        // The bar's commands can outlive the window; the QPointer turns null when the widget is
        // destroyed, and the command is then dropped.
        QPointer<QWidget> alive = target->Widget();
        auto* bar = new SoftKeyBar(
            *tpl,
            [target, alive](UINT cmd) {
                if (alive)
                    target->Send(WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
            },
            sheet->Dialog());
        sheet->Dialog()->SetSoftKeyBar(bar);
        info->hwndMB = nullptr;
        ok = TRUE;
    });
    return ok;
}
