#pragma once
// Window-system calls that belong to no window object.
#include "CWnd.h"

// The window the user is working with; readable from any thread.
HWND GetForegroundWindow();
// Layer use: a top-level window gained (or lost, with nullptr) the activation.
void NoteForegroundWindow(HWND h);
void NoteWindowGone(HWND h);
// Tests decide what the foreground window is; ClearTestForegroundWindow returns to the real one.
void SetTestForegroundWindow(HWND h);
void ClearTestForegroundWindow();

// Ends the message loop with an exit code once the current handler returns.
void PostQuitMessage(int exitCode);
