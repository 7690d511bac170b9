// What fixora-ttff costs while a start waits for its fix: the real program against
// fixora-receiver's live 1 Hz stream (GGA, RMC, GSA, GSV each second), on a pseudo-terminal,
// with a minimum interval it never reaches, so that the whole run is one start waiting. The
// figure is the tool's own CPU (user + system, from wait4) per second of the run.
//
//   BM_TtffWaitQuiet      progress to a file: one line per start, none while waiting;
//   BM_TtffWaitTerminal   progress to a terminal: the line redrawn ten times a second;
//   BM_TtffWaitEight      eight receivers of the four families at once, each on its own
//                         thread, progress to a file.
//
// Each runs --seconds=N seconds (default 2, enough for the smoke run; bench/README.md's
// figures used --seconds=30). Needs fixora-receiver and fixora-ttff, built with this program.
#include "bench/SecondsOption.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int g_seconds = 2;

// Output thrown away; standard error to stderrFd, or thrown away too when it is -1.
pid_t Spawn(const std::vector<std::string>& argv, int stderrFd) {
    return ChildProcess::Spawn(
        argv, ChildProcess::Stream::Inherited(), ChildProcess::Stream::Null(),
        stderrFd >= 0 ? ChildProcess::Stream::Descriptor(stderrFd) : ChildProcess::Stream::Null());
}

// The tool's CPU per second of one start that waits the whole run, on `receivers` receivers
// at once.
void WaitOneStart(benchmark::State& state, bool terminal, int receivers) {
    static constexpr const char* kFamilies[] = {"psrf", "pmtk", "ubx", "pair"};
    char tmpl[] = "/tmp/fixora-ttff-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<pid_t> simulated;
    std::vector<std::string> ports;
    for (int i = 0; i < receivers; ++i) {
        const std::string link = dir + "/gps" + std::to_string(i);
        const char* family = kFamilies[i % 4];
        simulated.push_back(
            Spawn({FIXORA_BINARY_DIR "/sim/fixora-receiver", "--link", link, "--seed",
                   std::to_string(5 + i), "--protocol", family, "--duration", "3600"},
                  -1));
        for (int k = 0; k < 500 && !std::filesystem::exists(link); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ports.push_back(link + ",protocol=" + family);
    }
    // A terminal for the progress line; its master is drained by a thread, as a console would.
    int master = -1, slave = -1;
    std::thread drain;
    if (terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        drain = std::thread([master] {
            char buffer[4096];
            while (::read(master, buffer, sizeof buffer) > 0) {
            }
        });
    }
    for (auto _ : state) {
        std::vector<std::string> argv = {FIXORA_BINARY_DIR "/tools/fixora-ttff",
                                         "run",
                                         "--mode",
                                         "cold",
                                         "--count",
                                         "1",
                                         "--min-ttff",
                                         "86400",
                                         "--timeout",
                                         std::to_string(g_seconds)};
        for (const std::string& port : ports)
            argv.insert(argv.end(), {"--port", port});
        const auto start = std::chrono::steady_clock::now();
        const pid_t tool = Spawn(argv, terminal ? slave : -1);
        int status = 0;
        rusage usage{};
        wait4(tool, &status, 0, &usage);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(seconds);
        state.counters["cpu_%"] = 100 * cpu / seconds;
        state.counters["cpu_ms/s"] = 1000 * cpu / seconds;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("fixora-ttff did not end normally");
    }
    for (const pid_t receiver : simulated)
        ChildProcess::Stop(receiver, SIGTERM);
    if (slave >= 0)
        ::close(slave); // the drain thread's read then fails
    if (drain.joinable())
        drain.join();
    if (master >= 0)
        ::close(master);
    std::filesystem::remove_all(dir);
}

void BM_TtffWaitQuiet(benchmark::State& state) {
    WaitOneStart(state, false, 1);
}
BENCHMARK(BM_TtffWaitQuiet)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_TtffWaitTerminal(benchmark::State& state) {
    WaitOneStart(state, true, 1);
}
BENCHMARK(BM_TtffWaitTerminal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_TtffWaitEight(benchmark::State& state) {
    WaitOneStart(state, false, 8);
}
BENCHMARK(BM_TtffWaitEight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = TakeSecondsOption(argc, argv, g_seconds);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
