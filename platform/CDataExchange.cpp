/*
 * Binds control objects to a dialog's controls and moves text in the direction the exchange
 * object's flag gives.
 */
#include "CDataExchange.h"

#include "CWnd.h"
#include "NativeWindow.h"
#include "UiThread.h"

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control that already has a window stops here, so repeated exchanges attach once.
    if (control.GetSafeHwnd())
        return;
    UiThread::Invoke([&] {
        HWND dlg = dx->m_pDlgWnd->GetSafeHwnd();
        if (HWND c = dlg ? dlg->FindChild(id) : nullptr)
            control.Attach(c);
    });
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}
