// The program's entry point: makes the Qt application, runs the application object's
// InitInstance and the message loop, and returns the exit code.
#include "app/DefaultPortMap.h"
#include "app/DeviceLine.h"
#include "app/FixoraOptions.h"

#include "platform/CPropertySheet.h"
#include "platform/CWinApp.h"
#include "platform/FixoraConfig.h"
#include "platform/QuitSignals.h"
#include "platform/SerialDeviceList.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QFont>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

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

constexpr int kExitBadCommandLine = 2;

// Runs the options that end before a window: returns the exit status, or -1 to go on.
int RunCommandLine(const FixoraOptions& options) {
    switch (options.action) {
    case FixoraOptions::Action::Help:
        std::fputs(FixoraOptions::Usage().c_str(), stdout);
        break;
    case FixoraOptions::Action::Version:
        std::puts(FixoraOptions::Version().c_str());
        break;
    case FixoraOptions::Action::ListPorts: {
        const auto devices = SerialDeviceList::FromEnvironment().Scan();
        for (const SerialDeviceList::Device& device : devices)
            std::puts(DeviceLine::For(device).c_str());
        // An empty list is no error, but an empty output would leave the user guessing.
        if (devices.empty())
            std::fputs("fixora: no serial devices found\n", stderr);
        break;
    }
    case FixoraOptions::Action::Run:
        return -1;
    }
    // A list that did not reach its reader (a full disk, a closed pipe) is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("fixora: cannot write to standard output");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    FixoraOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "fixora: %s\nTry 'fixora --help'.\n", error.c_str());
        return kExitBadCommandLine;
    }
    if (int status = RunCommandLine(options); status >= 0)
        return status;
    if (!HaveDisplay()) {
        std::fputs("fixora: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "Fixora needs a graphical session, or run it under xvfb-run.\n",
                   stderr);
        return 1;
    }
    options.Apply();
    // The devices are looked for only when no port is mapped: a start with a settings file
    // reads nothing of sysfs.
    FixoraConfig& config = FixoraConfig::Instance();
    if (DefaultPortMap::NothingMapped(config)) {
        const std::string mapped =
            DefaultPortMap::Apply(config, SerialDeviceList::FromEnvironment().ScanUsb());
        if (!mapped.empty())
            std::fprintf(stderr, "fixora: %s\n", mapped.c_str());
    }

    const double userScale = UiMetrics::TakeOverQtScaling();
    // Every argument is Fixora's own (checked above): Qt gets none to read.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::atexit(EndBeforeTeardown);
    QApplication::setApplicationName(QStringLiteral("Fixora"));
    // Qt takes the user's locale for the C library; numbers in sentences and logs are
    // always written with a '.', whatever the desktop's language.
    setlocale(LC_NUMERIC, "C");
    UiThread::Init();
    UiMetrics::FollowScreen(userScale);
    UiMetrics::LoadFonts();
    QApplication::setFont(UiMetrics::DialogFont());

    // A log that reaches the file size limit fails its write, which the page reports, instead
    // of ending the program and everything it holds unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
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
