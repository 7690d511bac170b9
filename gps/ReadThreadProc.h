#pragma once
#include "platform/WinTypes.h"

// The reader thread of an open port: reads the receiver's bytes, cuts them into lines and
// sentences, and hands each line to the console and the output log and each sentence to the
// parser. The parameter is the application object.
DWORD ReadThreadProc(void* param);
