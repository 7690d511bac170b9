#pragma once
// Modal message boxes and beeps. Tests install a sink that records each message and answers
// at once, and read the beep counts.
#include "CString.h"
#include "WinConst.h"

#include <functional>

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK);
BOOL MessageBeep(UINT type);

using MessageBoxSink = std::function<int(const CString& text, UINT type)>;
void SetMessageBoxSink(MessageBoxSink sink); // an empty sink restores real boxes
int GetMessageBeepCount(UINT type);          // beeps of that type since the last reset
int GetMessageBeepTotal();
void ResetMessageBeepCounts();
