#pragma once
// Modal message boxes and beeps. Tests install a sink that records each message and answers
// at once (or one that waits, as a real box does), and read the beep counts.
//
// A box runs an event loop of its own until it is answered, and that loop delivers whatever
// work is queued meanwhile (see UiThread.h): whoever shows a box puts its state in order first.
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

// Quitting: closes every box open now, innermost first, and answers the boxes asked for later
// at once without showing them, so that a quit ends the program whatever box is up and the
// handlers under the boxes run on to their end. UI thread.
void CloseAllMessageBoxes();
// True once CloseAllMessageBoxes ran: a sink that waits ends its wait too.
bool MessageBoxesClosed();
// Tests: boxes are shown again after a quit.
void ReopenMessageBoxes();
