// The reader thread, the console and the output log as the program runs them: the real main
// sheet under its own event loop (offscreen), the Settings page on screen, the port a
// pseudo-terminal. Four measurements, each one benchmark of a single timed run:
//
//   BM_ReceiverFlood    fixora-receiver --flood 10000000 (its top speed, ~1 MB/s), logging on:
//                       lines/s the reader and the log sustain, and the CPU that takes;
//   BM_TerminalFlood    a writer in this process filling the pseudo-terminal as fast as it
//                       takes bytes: the most the reader, console and log sustain;
//   BM_Cpu115200        fixora-receiver --flood 115200, a line at 115200 baud never idle,
//                       logging on: CPU seconds per second of stream (aim: under 2 %);
//   BM_LineLatency      epochs paced at 115200 baud, each ending in a numbered line: the time
//                       from writing that line's last byte to the console holding it;
//   BM_WindowGn115200/p/g fixora-receiver --flood 115200 --talkers gn, every talker decoded,
//                       page p in front (0 Settings, 1 Information, 2 Satellite), logging off,
//                       the reader gathering a busy line's bytes (g = 1, "[reader] gather = on")
//                       or reading again at once (g = 0, the default): the process's CPU
//                       against that of cat reading the same flood;
//   BM_WindowGn1Hz/2/g  the same at the receiver's 1 Hz, the Satellite page in front.
//
// Each runs --seconds=N seconds (default 1, short enough for the smoke run of every
// benchmark; the figures in bench/README.md used --seconds=10). Needs fixora-receiver, built with
// this program.
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "res/resource.h"

#include "gps/ReaderSetting.h"
#include "nmea/NmeaSettings.h"
#include "platform/FixoraConfig.h"
#include "platform/MessageBox.h"
#include "platform/NativeWindow.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"
#include "platform/WindowApi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "bench/SecondsOption.h"
#include "bench/WithChecksum.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int g_seconds = 1;
std::atomic<int> g_messages{0};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// ---- The sheet, as start-up runs it ----------------------------------------------------------

std::function<void(CMainSheet&)> g_onShown;

void ModalHook(CPropertySheet* sheet) {
    auto* main = static_cast<CMainSheet*>(sheet);
    SetTestForegroundWindow(main->GetSafeHwnd());
    g_onShown(*main);
}

// Runs the main sheet modally; start runs once it shows, finish after the given time, and
// then the sheet closes. Between the two only the sheet's own event loop runs.
void RunSheet(const std::function<void(CMainSheet&)>& start, int ms,
              const std::function<void(CMainSheet&)>& finish) {
    g_onShown = [&](CMainSheet& sheet) {
        start(sheet);
        QTimer::singleShot(ms, [&sheet, &finish] {
            finish(sheet);
            sheet.EndDialog(IDOK);
        });
    };
    CPropertySheet::SetModalHook(&ModalHook);
    theApp.m_pMainSheet = new CMainSheet(IDS_APP_TITLE, nullptr, 0);
    theApp.m_pMainSheet->DoModal();
    delete theApp.m_pMainSheet;
    theApp.m_pMainSheet = nullptr;
    CPropertySheet::SetModalHook(nullptr);
    ClearTestForegroundWindow();
}

QWidget* Control(CWnd* page, int id) {
    NativeWindow* child = page->GetSafeHwnd()->FindChild(id);
    return child ? child->Widget() : nullptr;
}

// A click through the widget, as the user's.
void Click(CWnd* page, int id) {
    if (auto* b = qobject_cast<QAbstractButton*>(Control(page, id)))
        b->click();
}

// ---- Where the bytes come from ---------------------------------------------------------------

std::string Receiver() {
    return FIXORA_BINARY_DIR "/sim/fixora-receiver";
}

// Starts fixora-receiver on a pseudo-terminal linked at link; returns its process id.
pid_t StartReceiver(const std::string& link, std::vector<std::string> args) {
    args.insert(args.begin(), {Receiver(), "--link", link});
    const pid_t pid =
        ChildProcess::Spawn(args, ChildProcess::Stream::Inherited(), ChildProcess::Stream::Null());
    for (int i = 0; pid > 0 && i < 500 && !fs::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
}

void StopReceiver(pid_t pid) {
    ChildProcess::Stop(pid, SIGTERM);
}

// A pseudo-terminal whose master this process writes; the slave is mapped as COM4:.
int OpenTerminal() {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    FixoraConfig::Instance().SetPortDevice("COM4:", ptsname(master));
    return master;
}

// Writes all of text unless stop is set; false when stopped first.
bool WriteAll(int fd, std::string_view text, const std::atomic<bool>& stop) {
    while (!text.empty()) {
        if (stop.load())
            return false;
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
        } else {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 20) > 0 && (p.revents & POLLHUP))
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // nobody reads
        }
    }
    return true;
}

// One second of a receiver's output (GGA, RMC, GSA and three GSV, 446 bytes), at second t.
std::string Epoch(int t) {
    char body[160];
    const int h = 12 + t / 3600 % 12, m = (t / 60) % 60, s = t % 60;
    std::string e;
    std::snprintf(body, sizeof body,
                  "GPGGA,%02d%02d%02d.000,3723.%04d,N,12158.3550,W,1,10,0.9,22.%d,M,0.0,M,,0000", h,
                  m, s, 2692 + t % 7, t % 10);
    e += WithChecksum(body);
    std::snprintf(body, sizeof body,
                  "GPRMC,%02d%02d%02d.000,A,3723.%04d,N,12158.3550,W,0.00,0.00,010624,,,A", h, m, s,
                  2692 + t % 7);
    e += WithChecksum(body);
    e += WithChecksum("GPGSA,A,3,01,03,05,08,10,13,15,16,27,28,,,1.6,0.9,1.3");
    std::snprintf(body, sizeof body,
                  "GPGSV,3,1,11,01,12,172,%02d,03,75,148,44,05,22,315,36,08,10,226,28", 25 + t % 8);
    e += WithChecksum(body);
    e += WithChecksum("GPGSV,3,2,11,10,68,047,44,13,23,078,34,15,14,194,33,16,32,279,41");
    e += WithChecksum("GPGSV,3,3,11,24,03,277,,27,36,086,38,28,61,323,47");
    return e;
}

// ---- Measurements ----------------------------------------------------------------------------

struct FloodResult {
    double seconds = 0;
    double cpu = 0;   // process CPU seconds over the run
    double uiCpu = 0; // of which the UI thread
    long long lines = 0;
    long long bytes = 0;
};

// Opens the port with logging on, lets the flood run, and counts what reached the log.
FloodResult FloodRun() {
    const std::string docs =
        fs::temp_directory_path() / ("fixora-bench-" + std::to_string(getpid()));
    fs::create_directories(docs);
    FixoraConfig::Instance().SetDocumentsFolder(docs);
    FloodResult r;
    Clock::time_point start;
    double cpu0 = 0, ui0 = 0;
    RunSheet(
        [&](CMainSheet& sheet) {
            Click(sheet.m_pSetting, IDC_CHECK_LOG);
            Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
            start = Clock::now();
            cpu0 = CpuSeconds(RUSAGE_SELF);
            ui0 = CpuSeconds(RUSAGE_THREAD);
        },
        g_seconds * 1000,
        [&](CMainSheet& sheet) {
            r.seconds = Seconds(Clock::now() - start);
            r.cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
            r.uiCpu = CpuSeconds(RUSAGE_THREAD) - ui0;
            Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
            Click(sheet.m_pSetting, IDC_CHECK_LOG);
        });
    for (const auto& e : fs::directory_iterator(docs)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        r.bytes += static_cast<long long>(text.size());
        r.lines += std::count(text.begin(), text.end(), '\n');
    }
    fs::remove_all(docs);
    FixoraConfig::Instance().SetDocumentsFolder("");
    return r;
}

void Report(benchmark::State& state, const FloodResult& r) {
    state.SetIterationTime(r.seconds);
    state.counters["lines/s"] = static_cast<double>(r.lines) / r.seconds;
    state.counters["MB/s"] = static_cast<double>(r.bytes) / r.seconds / 1e6;
    state.counters["cpu_%"] = 100 * r.cpu / r.seconds;
    state.counters["ui_cpu_%"] = 100 * r.uiCpu / r.seconds;
    state.counters["messages"] = g_messages.load();
}

void ReceiverFlood(benchmark::State& state, long baud) {
    const std::string dir =
        fs::temp_directory_path() / ("fixora-bench-rx-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const pid_t pid = StartReceiver(dir + "/gps", {"--seed", "7", "--flood", std::to_string(baud)});
    if (pid <= 0) {
        state.SkipWithError("fixora-receiver did not start");
        return;
    }
    FixoraConfig::Instance().SetPortDevice("COM4:", dir + "/gps");
    FloodResult r;
    for (auto _ : state)
        r = FloodRun();
    StopReceiver(pid);
    fs::remove_all(dir);
    Report(state, r);
}

void BM_ReceiverFlood(benchmark::State& state) {
    ReceiverFlood(state, 10000000);
}
BENCHMARK(BM_ReceiverFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_TerminalFlood(benchmark::State& state) {
    std::string stream;
    for (int t = 0; t < 2000; ++t)
        stream += Epoch(t);
    const int master = OpenTerminal();
    if (master < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (WriteAll(master, stream, stop)) {
        }
    });
    FloodResult r;
    for (auto _ : state)
        r = FloodRun();
    stop = true;
    writer.join();
    close(master);
    Report(state, r);
}
BENCHMARK(BM_TerminalFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Cpu115200(benchmark::State& state) {
    ReceiverFlood(state, 115200);
    state.counters["cpu_ms_per_s"] = state.counters["cpu_%"] * 10;
}
BENCHMARK(BM_Cpu115200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LineLatency(benchmark::State& state) {
    // 446 bytes an epoch plus the numbered line: 39 ms at 115200 baud (10 bits a byte).
    constexpr auto kPeriod = std::chrono::microseconds(39000);
    const int count = 25 * g_seconds;
    const int master = OpenTerminal();
    if (master < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::mutex mutex;
    std::vector<Clock::time_point> sent(static_cast<size_t>(count));
    std::vector<Clock::time_point> shown(static_cast<size_t>(count));
    std::vector<bool> seen(static_cast<size_t>(count), false);
    std::atomic<bool> stop{false};
    std::atomic<bool> go{false};
    std::thread writer([&] {
        while (!go.load() && !stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto next = Clock::now();
        for (int i = 0; i < count && !stop.load(); ++i) {
            char body[32];
            std::snprintf(body, sizeof body, "GPTXT,LAT,%06d", i);
            const std::string text = Epoch(i) + WithChecksum(body);
            {
                std::lock_guard<std::mutex> lock(mutex);
                sent[static_cast<size_t>(i)] = Clock::now();
            }
            WriteAll(master, text, stop);
            next += kPeriod;
            std::this_thread::sleep_until(next);
        }
    });
    QMetaObject::Connection watch;
    for (auto _ : state) {
        RunSheet(
            [&](CMainSheet& sheet) {
                Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
                auto* console =
                    qobject_cast<QPlainTextEdit*>(Control(sheet.m_pSetting, IDC_EDIT_CONSOLE));
                watch = QObject::connect(console, &QPlainTextEdit::textChanged, [&, console] {
                    const auto now = Clock::now();
                    const std::string text = console->toPlainText().toStdString();
                    for (size_t at = 0; (at = text.find("$GPTXT,LAT,", at)) != std::string::npos;
                         ++at) {
                        const int i = std::atoi(text.c_str() + at + 11);
                        if (i >= 0 && i < count && !seen[static_cast<size_t>(i)]) {
                            seen[static_cast<size_t>(i)] = true;
                            shown[static_cast<size_t>(i)] = now;
                        }
                    }
                });
                // The device-data-off sentence and the port's opening settle first.
                QTimer::singleShot(200, [&] { go = true; });
            },
            200 + static_cast<int>(count * kPeriod / std::chrono::milliseconds(1)) + 300,
            [&](CMainSheet& sheet) {
                QObject::disconnect(watch);
                Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
            });
    }
    stop = true;
    writer.join();
    close(master);

    std::vector<double> ms;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i])
                ms.push_back(std::chrono::duration<double, std::milli>(shown[i] - sent[i]).count());
        }
    }
    if (ms.empty()) {
        state.SkipWithError("no numbered line reached the console");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.SetIterationTime(static_cast<double>(count) * Seconds(kPeriod));
    state.counters["lines"] = static_cast<double>(ms.size());
    state.counters["missed"] = static_cast<double>(count) - static_cast<double>(ms.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_LineLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- The window against a plain reader -----------------------------------------------------

// CPU seconds of /bin/cat reading the terminal at link for ms milliseconds, its output thrown
// away: the least any reader of the stream pays, the kernel's part included.
double CatCpu(const std::string& link, int ms) {
    const pid_t pid = ChildProcess::Spawn({"/bin/cat", link}, ChildProcess::Stream::Inherited(),
                                          ChildProcess::Stream::Null());
    if (pid < 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGTERM);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the paints a widget gets.
class PaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long long paints = 0;
};

// The window's share of a core with page p in front, over the same time as cat's; the
// receiver floods the line at 115200 baud, or with flood 0 speaks once a second.
void WindowAgainstCat(benchmark::State& state, bool flood) {
    const int page = static_cast<int>(state.range(0));
    const bool gathers = state.range(1) != 0;
    const std::string dir =
        fs::temp_directory_path() / ("fixora-bench-gn-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<std::string> args = {"--seed", "7", "--talkers", "gn"};
    if (flood)
        args.insert(args.end(), {"--flood", "115200"});
    const pid_t pid = StartReceiver(dir + "/gps", args);
    if (pid <= 0) {
        state.SkipWithError("fixora-receiver did not start");
        return;
    }
    const std::string talkers = TalkerChoice::Name(NmeaSettings::Instance().TalkersSetting());
    NmeaSettings::Instance().SetTalkers("any");
    ReaderSetting::Instance().SetGathers(gathers);
    FixoraConfig::Instance().SetPortDevice("COM4:", dir + "/gps");
    const int ms = g_seconds * 1000;
    double cat = 0, cpu = 0, ui = 0, seconds = 0;
    PaintCount count;
    long long paints0 = 0;
    // The page's repaints handled, and those it left alone as the drawing on screen.
    std::uint64_t handled0 = 0, alone0 = 0;
    NativeWindow* shownWindow = nullptr;
    for (auto _ : state) {
        // At 1 Hz cat's share is too small to measure in a short run: cpu_% stands alone.
        cat = flood ? CatCpu(dir + "/gps", ms) : 0;
        Clock::time_point start;
        double cpu0 = 0, ui0 = 0;
        RunSheet(
            [&](CMainSheet& sheet) {
                Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
                sheet.SetActivePage(page);
                if (CWnd* shown = sheet.GetActivePage(); shown && shown->GetSafeHwnd()) {
                    shownWindow = shown->GetSafeHwnd();
                    shownWindow->Widget()->installEventFilter(&count);
                }
                // The port's opening and the page's first paint settle first.
                QTimer::singleShot(200, [&] {
                    paints0 = count.paints;
                    if (shownWindow) {
                        handled0 = shownWindow->PaintsHandled();
                        alone0 = shownWindow->RepaintsLeftAlone();
                    }
                    start = Clock::now();
                    cpu0 = CpuSeconds(RUSAGE_SELF);
                    ui0 = CpuSeconds(RUSAGE_THREAD);
                });
            },
            200 + ms,
            [&](CMainSheet& sheet) {
                seconds = Seconds(Clock::now() - start);
                cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
                ui = CpuSeconds(RUSAGE_THREAD) - ui0;
                paints0 = count.paints - paints0;
                if (shownWindow) {
                    handled0 = shownWindow->PaintsHandled() - handled0;
                    alone0 = shownWindow->RepaintsLeftAlone() - alone0;
                }
                if (CWnd* shown = sheet.GetActivePage(); shown && shown->GetSafeHwnd())
                    shown->GetSafeHwnd()->Widget()->removeEventFilter(&count);
                sheet.SetActivePage(0);
                Click(sheet.m_pSetting, IDC_BUTTON_OPEN);
            });
    }
    StopReceiver(pid);
    fs::remove_all(dir);
    NmeaSettings::Instance().SetTalkers(talkers);
    ReaderSetting::Instance().SetGathers(false);
    if ((flood && cat <= 0) || seconds <= 0) {
        state.SkipWithError("cat did not read the flood");
        return;
    }
    state.SetIterationTime(seconds);
    state.counters["cpu_%"] = 100 * cpu / seconds;
    state.counters["ui_cpu_%"] = 100 * ui / seconds;
    if (flood) {
        const double catPerSecond = cat / (ms / 1000.0);
        state.counters["cat_cpu_%"] = 100 * catPerSecond;
        state.counters["ratio"] = cpu / seconds / catPerSecond;
    }
    state.counters["page_paints/s"] = static_cast<double>(paints0) / seconds;
    state.counters["repaints/s"] = static_cast<double>(handled0) / seconds;
    state.counters["left_alone/s"] = static_cast<double>(alone0) / seconds;
    state.counters["messages"] = g_messages.load();
}
void BM_WindowGn115200(benchmark::State& state) {
    WindowAgainstCat(state, true);
}
BENCHMARK(BM_WindowGn115200)
    ->ArgNames({"page", "gather"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The same at 1 Hz with the Satellite page in front, the costliest page per epoch; cat's
// share is then close to nothing, so cpu_% is the figure, with no cat run beside it.
void BM_WindowGn1Hz(benchmark::State& state) {
    WindowAgainstCat(state, false);
}
BENCHMARK(BM_WindowGn1Hz)
    ->ArgNames({"page", "gather"})
    ->ArgsProduct({{2}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = TakeSecondsOption(argc, argv, g_seconds);
    int n = static_cast<int>(args.size());
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(n, args.data());
    UiThread::Init();
    UiMetrics::LoadFonts();
    QApplication::setFont(UiMetrics::DialogFont());
    SetMessageBoxSink([](const CString& text, UINT) {
        std::fprintf(stderr, "message: %s\n", text.ToUtf8().c_str());
        ++g_messages;
        return IDOK;
    });
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
