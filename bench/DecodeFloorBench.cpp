// fixora-decode's path (byte rules, decoders, the final JSON) over a large capture held in
// memory, against a floor run in the same benchmark on the same buffer: a memchr split of it
// into lines, the least any line-based decoder must do. The ratio of the two times says how
// far the decoder is from that floor, independently of how fast the machine is.
//
// Two captures, both of a receiver of the GP talker and one of every system (GN, GP, GL, GA,
// GB) in turn, with position, time and signals changing every second and the sentences
// Fixora does not decode (VTG, GLL, ZDA, TXT) between them:
//   0  NMEA only;
//   1  the same with binary frames of a receiver's own protocol between the epochs, a third
//      of the bytes, as a receiver that speaks both sends them.
// The second argument is the talkers option: 0 the GP talker (what auto comes to on a GP
// receiver), 1 every talker. Checksums are verified, as by default.
//
// Each benchmark fails the run (exit status 1) when the decoder takes more than its budget
// of floor times, so that the smoke run keeps it from falling back (bench/README.md).
//
//   fixora-decode-bench --write-captures=DIR   writes both captures, 100 MB each, and exits
#include "tools/DecodeSession.h"
#include "tools/cli/JsonWriter.h"

#include "bench/WithChecksum.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <time.h>

namespace {

constexpr size_t kBenchBytes = 32u << 20;
constexpr size_t kWrittenBytes = 100u << 20;
// fixora-decode's read size.
constexpr size_t kRead = 64 * 1024;
// The share of the mixed capture's bytes that are binary frames.
constexpr double kBinaryShare = 0.32;

// Decoder time over floor time at most, NMEA only and mixed: the reference pipeline's own
// figure on these captures divided by 4 and by 3 (bench/README.md says how it was taken).
// The decoder is well under these even on a busy machine (bench/README.md has the figures);
// the check fails at half as much again, which a fall back to byte-at-a-time rules and a
// split of every sentence (23 floor times on the mixed capture) exceeds.
constexpr double kBudget[] = {8.3, 6.4};
constexpr double kNoiseAllowance = 1.5;
// Sets of seven pairs taken before the benchmark counts as over its budget, and the pause
// between them.
constexpr int kAttempts = 4;
constexpr std::chrono::seconds kPause{3};

bool g_overBudget = false;

// A small deterministic generator: the same captures on every run.
class Lcg {
public:
    std::uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state = 12345;
};

void AddGsv(std::string& out, const char* talker, int inView, int firstPrn, int t, int signal) {
    const int messages = (inView + 3) / 4;
    char body[96];
    for (int m = 1; m <= messages; ++m) {
        std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", talker, messages, m, inView);
        std::string gsv = body;
        for (int i = 4 * (m - 1); i < std::min(inView, 4 * m); ++i) {
            const int prn = firstPrn + i * 3;
            std::snprintf(body, sizeof body, ",%02d,%02d,%03d,%02d", prn, (prn * 7) % 90,
                          (prn * 37 + t / 60) % 360, 25 + (prn + t / 4) % 25);
            gsv += body;
        }
        if (signal > 0)
            gsv += "," + std::to_string(signal);
        out += WithChecksum(gsv);
    }
}

// One second of output: a GP receiver's at even seconds, a GN receiver's at odd ones.
void AddEpoch(std::string& out, int t) {
    const bool gn = t % 2 == 1;
    const char* talker = gn ? "GN" : "GP";
    const int h = 12 + t / 3600 % 12, m = t / 60 % 60, s = t % 60;
    const int lat = (2691 + t * 7) % 10000, lon = (3549 + t * 13) % 10000;
    char body[160];
    std::snprintf(body, sizeof body,
                  "%sGGA,%02d%02d%02d.000,3723.%04d,N,12158.%04d,W,1,%02d,0.%d,%d.%d,M,0.0,M,,",
                  talker, h, m, s, lat, lon, gn ? 29 : 10, 5 + t % 4, 25 + t % 3, t % 10);
    out += WithChecksum(body);
    std::snprintf(body, sizeof body,
                  "%sRMC,%02d%02d%02d.000,A,3723.%04d,N,12158.%04d,W,%d.%02d,%03d.%d,010624,,,A",
                  talker, h, m, s, lat, lon, t % 5, t % 100, t % 360, t % 10);
    out += WithChecksum(body);
    std::snprintf(body, sizeof body, "%sVTG,%03d.%d,T,,M,%d.%02d,N,%d.%02d,K,A", talker, t % 360,
                  t % 10, t % 5, t % 100, t % 9, t % 100);
    out += WithChecksum(body);
    if (gn) {
        out += WithChecksum("GNGSA,A,3,02,04,06,07,17,18,21,28,,,,,1.1,0.5,0.9,1");
        out += WithChecksum("GNGSA,A,3,65,66,72,79,80,82,83,,,,,,1.1,0.5,0.9,2");
        out += WithChecksum("GNGSA,A,3,01,02,03,04,06,11,23,31,,,,,1.1,0.5,0.9,3");
        out += WithChecksum("GNGSA,A,3,20,25,35,36,42,44,,,,,,,1.1,0.5,0.9,4");
        AddGsv(out, "GP", 8, 2, t, 1);
        AddGsv(out, "GL", 7, 65, t, 1);
        AddGsv(out, "GA", 8, 1, t, 7);
        AddGsv(out, "GB", 6, 20, t, 1);
    } else {
        out += WithChecksum("GPGSA,A,3,02,04,06,07,17,18,21,27,28,30,,,1.6,0.8,1.3");
        AddGsv(out, "GP", 10, 2, t, 0);
    }
    std::snprintf(body, sizeof body, "%sGLL,3723.%04d,N,12158.%04d,W,%02d%02d%02d.000,A,A", talker,
                  lat, lon, h, m, s);
    out += WithChecksum(body);
    std::snprintf(body, sizeof body, "%sZDA,%02d%02d%02d.000,01,06,2024,00,00", talker, h, m, s);
    out += WithChecksum(body);
    if (t % 10 == 0)
        out += WithChecksum("GPTXT,01,01,02,ANTSTATUS=OK");
}

// A binary frame: two sync bytes, class, id, a little-endian length, the payload, two check
// bytes. The payload is noise, as a receiver's measurements look to the byte rules.
void AddFrame(std::string& out, Lcg& random) {
    static constexpr int kSizes[] = {92, 100, 16, 28, 8 + 12 * 24, 36};
    const int length = kSizes[random.Below(6)];
    out += "\xB5\x62";
    out += static_cast<char>(0x01);
    out += static_cast<char>(random.Below(0x40));
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    for (int i = 0; i < length + 2; ++i)
        out += static_cast<char>(random.Next() & 0xFF);
}

std::string MakeCapture(bool mixed, size_t bytes) {
    std::string out;
    out.reserve(bytes + 4096);
    out += WithChecksum("PFTXTQYM-FIX-SIM-1.0");
    Lcg random;
    size_t binary = 0;
    for (int t = 0; out.size() < bytes; ++t) {
        AddEpoch(out, t);
        while (mixed &&
               static_cast<double>(binary) < kBinaryShare * static_cast<double>(out.size())) {
            const size_t before = out.size();
            AddFrame(out, random);
            binary += out.size() - before;
        }
    }
    return out;
}

const std::string& Capture(int kind) {
    static const std::string captures[] = {MakeCapture(false, kBenchBytes),
                                           MakeCapture(true, kBenchBytes)};
    return captures[kind];
}

// The thread's own processor time: what a busy machine takes away between runs is not
// counted against either side.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor: the buffer in fixora-decode's reads, each cut into lines with memchr.
double FloorSeconds(const std::string& capture, long long& lines) {
    const double start = ThreadSeconds();
    long long found = 0;
    for (size_t at = 0; at < capture.size(); at += kRead) {
        const char* p = capture.data() + at;
        const char* const end = p + std::min(kRead, capture.size() - at);
        for (const char* lf;
             (lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));
             p = lf + 1)
            ++found;
    }
    benchmark::DoNotOptimize(found);
    lines = found;
    return ThreadSeconds() - start;
}

// fixora-decode's own session, its JSON to /dev/null.
double DecodeSeconds(const std::string& capture, bool allTalkers, long long& sentences) {
    std::FILE* null = std::fopen("/dev/null", "w");
    const double start = ThreadSeconds();
    {
        JsonWriter out(null);
        DecodeSession::Options options;
        options.talkers = allTalkers ? Talkers::Any : Talkers::Gp;
        DecodeSession session(out, options);
        for (size_t at = 0; at < capture.size(); at += kRead)
            session.Feed(capture.data() + at, std::min(kRead, capture.size() - at));
        session.Finish();
        out.Flush();
        sentences = session.Sentences();
    }
    const double seconds = ThreadSeconds() - start;
    std::fclose(null);
    return seconds;
}

void BM_DecodeAgainstFloor(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool allTalkers = state.range(1) != 0;
    const std::string& capture = Capture(kind);
    double bestFloor = 1e9, bestDecode = 1e9, ratio = 1e9;
    long long lines = 0, sentences = 0;
    // The budget holds for the default talkers; every talker decodes several times as many
    // sentences and is reported only.
    const double limit = allTalkers ? 1e9 : kBudget[kind] * kNoiseAllowance;
    for (auto _ : state) {
        // Alternating: the ratio of each pair, run side by side, and the best of seven pairs,
        // so that a busy spell that slows one side alone does not count. A neighbour on a
        // shared machine can slow the decoder for longer than seven pairs take (12.7 floor
        // times was seen once where the idle figure is 7), so a set of pairs over the limit is
        // taken again after a pause, up to kAttempts sets; a decoder that has really fallen
        // back is over the limit in every one.
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            for (int round = 0; round < 7; ++round) {
                const double floor = FloorSeconds(capture, lines);
                const double decode = DecodeSeconds(capture, allTalkers, sentences);
                bestFloor = std::min(bestFloor, floor);
                bestDecode = std::min(bestDecode, decode);
                ratio = std::min(ratio, decode / floor);
            }
            if (ratio <= limit)
                break;
            std::fprintf(stderr,
                         "fixora-decode-bench: %.2f floor times in set %d of %d, over %.1f\n",
                         ratio, attempt, kAttempts, limit);
            if (attempt < kAttempts)
                std::this_thread::sleep_for(kPause);
        }
    }
    const double mb = static_cast<double>(capture.size()) / 1e6;
    state.counters["decode_MB/s"] = mb / bestDecode;
    state.counters["floor_MB/s"] = mb / bestFloor;
    state.counters["floor_times"] = ratio;
    state.counters["sentences"] = static_cast<double>(sentences);
    state.counters["lines"] = static_cast<double>(lines);
    if (ratio > limit) {
        g_overBudget = true;
        state.SkipWithError("the decoder is over its budget of floor times");
        std::fprintf(stderr,
                     "fixora-decode-bench: %.2f floor times, budget %.1f (fails over %.1f)\n",
                     ratio, kBudget[kind], limit);
    }
}
BENCHMARK(BM_DecodeAgainstFloor)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"mixed", "any"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

bool WriteCaptures(const std::string& dir) {
    const struct {
        const char* name;
        bool mixed;
    } files[] = {{"/nmea-only.nmea", false}, {"/mixed.bin", true}};
    for (const auto& f : files) {
        const std::string capture = MakeCapture(f.mixed, kWrittenBytes);
        const std::string path = dir + f.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool ok =
            out && std::fwrite(capture.data(), 1, capture.size(), out) == capture.size();
        if (!out || std::fclose(out) != 0 || !ok) {
            std::fprintf(stderr, "fixora-decode-bench: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), capture.size());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kWrite = "--write-captures=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kWrite.size()) == kWrite)
            return WriteCaptures(std::string(arg.substr(kWrite.size()))) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_overBudget ? 1 : 0;
}
