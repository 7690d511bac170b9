#pragma once
#include "platform/WinTypes.h"

// The reader thread of an open port: reads the receiver's bytes, cuts them into lines and
// sentences, and hands each line to the console and the output log and each sentence to the
// parser. The parameter is the application object.
DWORD ReadThreadProc(void* param);

// The tick count at which the reader thread read the bytes it is handing on now, for a step
// that must be judged by when its sentence arrived rather than by when it gets its turn (the
// start test's fix). On any other thread, the tick count now.
DWORD ReadThreadTick();
