// The program's entry point: makes the Qt application, runs the application object's
// InitInstance and the message loop, and returns the exit code.
#include "CPropertySheet.h"
#include "CWinApp.h"
#include "QuitSignals.h"
#include "UiMetrics.h"
#include "UiThread.h"

#include <QApplication>
#include <QFont>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool HaveDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && *qpa)
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// Set when main has torn everything down. An exit before that comes from inside a library: Qt
// ends the process with exit(1) when the display's connection breaks (the session ended). A
// reader thread may then still wait on the UI thread's objects, and destroying them under it
// waits for ever (a condition variable with a waiter cannot be destroyed): the process ends
// at once instead, as the library asked. Logs lose nothing: their lines are already written.
std::atomic<bool> g_tornDown{false};

void EndBeforeTeardown() {
    if (g_tornDown.load())
        return;
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts(
                "Usage: fixora\n"
                "Opens Fixora's window. Settings (port map, documents folder, display scale)\n"
                "are read from $FIXORA_CONFIG or ~/.config/fixora/fixora.conf; see README.md.");
            return 0;
        }
    }
    if (!HaveDisplay()) {
        std::fputs("fixora: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "Fixora needs a graphical session, or run it under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    std::atexit(EndBeforeTeardown);
    QApplication::setApplicationName(QStringLiteral("Fixora"));
    // Qt takes the user's locale for the C library; numbers in sentences and logs are
    // always written with a '.', whatever the desktop's language.
    setlocale(LC_NUMERIC, "C");
    UiThread::Init();
    UiMetrics::LoadFonts();
    QApplication::setFont(UiMetrics::DialogFont());

    QuitSignals::Install([] {
        if (CPropertySheet* sheet = CPropertySheet::RunningModal())
            sheet->EndDialog(IDCANCEL);
        else
            QCoreApplication::exit(0);
    });

    CWinApp* winApp = AfxGetApp();
    if (!winApp) {
        std::fputs("fixora: no application object\n", stderr);
        g_tornDown = true;
        return 1;
    }
    int code = 1;
    if (winApp->InitInstance())
        code = winApp->Run();
    else
        winApp->ExitInstance();
    winApp->CloseDocTemplates();
    g_tornDown = true;
    return code;
}
