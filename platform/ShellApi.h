#pragma once
// The handset shell's calls. Most have nothing to do on a desktop and are kept as named
// no-ops; the menu bar becomes the soft-key bar of the visible sheet window.
#include "CWnd.h"

struct SHMENUBARINFO {
    DWORD cbSize = 0;
    HWND hwndParent = nullptr;
    DWORD dwFlags = 0;
    UINT nToolBarId = 0;
    void* hInstRes = nullptr;
    int nBmpId = 0;
    int cBmpImages = 0;
    HWND hwndMB = nullptr;
    COLORREF clrBk = 0;
};

// Start-up: on the handset it registers the shell's extra controls.
BOOL SHInitExtraControls();
// The frame's shell set-up call made while it is created (nothing to set up on a desktop).
BOOL SHFrameSetup(HWND frame, DWORD value);
// Puts the soft-key bar of menu-bar resource nToolBarId at the bottom of the window that the
// user sees: the sheet running modally over hwndParent, else hwndParent itself. Its commands
// are sent as WM_COMMAND to that window.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
void* AfxGetResourceHandle();
