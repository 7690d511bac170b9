#pragma once
// Ctrl+C in the terminal, or a TERM from the session, closes the window the way its close
// button does, so that the port and the logs are closed and the program ends normally.
class QuitSignals {
public:
    // Installs the handlers; the action runs on the UI thread.
    static void Install(void (*onQuit)());
};
