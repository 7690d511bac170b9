#pragma once
// Ctrl+C in the terminal, or a TERM or HUP from the session, closes the window the way its close
// button does, so that the port and the logs are closed and the program ends normally. Any
// message box or drop-down menu open then is closed first, and none is shown afterwards: a box
// waits for a user who may not be there, and the quit must not wait with it.
class QuitSignals {
public:
    // Installs the handlers; the action runs on the UI thread.
    static void Install(void (*onQuit)());
    // True once a quit signal has been heard: a sheet about to run then ends at once, for a
    // signal heard before any sheet ran would have found nothing to close, and a soft-key
    // command still on its way is dropped.
    static bool Requested();
};
