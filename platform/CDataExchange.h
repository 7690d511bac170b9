#pragma once
// Dialog data exchange between a window object's members and its controls.
#include "CString.h"
#include "WinTypes.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
    BOOL m_bSaveAndValidate; // TRUE: controls into members; FALSE: members into controls
    CWnd* m_pDlgWnd;
};

// Binds a control object to the dialog's control id (once; later calls change nothing).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Exchanges a control's text with a string member.
void DDX_Text(CDataExchange* dx, int id, CString& value);
