#pragma once
#include "CWnd.h"

// The frame's command bar: an empty strip (the soft keys are on the sheet's menu bar).
class CCommandBar : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_TOOLBAR);
};
