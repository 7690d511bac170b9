// The receive pipeline at full speed: a realistic 1 Hz receiver stream (GGA, RMC, GSA and a
// group of three GSV each second, with a moving position and changing signals) through the
// byte rules into the decoders, on plain targets as fixora-decode gives them. Each pipeline
// benchmark runs with the GP talker only (argument 0) and with every talker (1), which must
// stay within 10% of it. Reports bytes/s and sentences/s.
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"
#include "nmea/FixListener.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SatelliteTable.h"
#include "nmea/SentenceDecoder.h"

#include "bench/WithChecksum.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One hour of output, one epoch a second.
std::string MakeStream(int epochs) {
    std::string stream;
    char body[160];
    for (int t = 0; t < epochs; ++t) {
        const int h = 12 + t / 3600, m = (t / 60) % 60, s = t % 60;
        const int latFrac = (380 + t * 7) % 10000, lonFrac = (t * 13) % 10000;
        std::snprintf(body, sizeof body,
                      "GPGGA,%02d%02d%02d.000,4807.%04d,N,01131.%04d,E,1,08,0.9,%d.%d,M,46.9,M,,",
                      h, m, s, latFrac, lonFrac, 540 + t % 10, t % 10);
        stream += WithChecksum(body);
        std::snprintf(
            body, sizeof body,
            "GPRMC,%02d%02d%02d.000,A,4807.%04d,N,01131.%04d,E,%d.%d,084.4,230394,003.1,W", h, m, s,
            latFrac, lonFrac, 10 + t % 5, t % 10);
        stream += WithChecksum(body);
        stream += WithChecksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
        for (int msg = 1; msg <= 3; ++msg) {
            std::string gsv = "GPGSV,3," + std::to_string(msg) + ",10";
            const int inThis = msg < 3 ? 4 : 2;
            for (int i = 0; i < inThis; ++i) {
                const int prn = (msg - 1) * 4 + i + 1;
                std::snprintf(body, sizeof body, ",%02d,%02d,%03d,%02d", prn, (prn * 7) % 90,
                              (prn * 37 + t) % 360, 30 + (prn + t) % 20);
                gsv += body;
            }
            stream += WithChecksum(gsv);
        }
    }
    return stream;
}

const std::string& Stream() {
    static const std::string stream = MakeStream(3600);
    return stream;
}

// Information texts, a satellite table and a fix listener, as fixora-decode has them.
struct Targets : FixListener {
    explicit Targets(bool allTalkers) {
        targets.information = &info;
        targets.satellites = &table;
        targets.satelliteLock = &lock; // the application's parser takes it too
        targets.fixListener = this;
        targets.allTalkers = allTalkers;
        table.m_bAllTalkers = allTalkers;
    }
    void OnFix() override {}
    InformationTexts info;
    SatelliteTable table;
    std::mutex lock;
    NmeaTargets targets;
};

class ParserSink : public LineSink {
public:
    explicit ParserSink(const NmeaTargets& targets) : m_targets(targets) {}
    void OnLine(const char*, int, int) override {}
    void OnSentence(const char* sentence, int) override {
        SentenceDecoder::Decode(sentence, m_targets);
        ++sentences;
    }
    long long sentences = 0;

private:
    const NmeaTargets& m_targets;
};

class CountingSink : public LineSink {
public:
    void OnLine(const char*, int length, int) override { bytes += length; }
    void OnSentence(const char*, int) override { ++sentences; }
    long long bytes = 0;
    long long sentences = 0;
};

// 1023-byte reads, as the reader thread asks for them.
constexpr size_t kRead = 1023;

template <class Sink> void FeedAll(LineAssembler& assembler, Sink& sink) {
    const std::string& s = Stream();
    for (size_t at = 0; at < s.size(); at += kRead)
        assembler.Feed(s.data() + at, std::min(kRead, s.size() - at), sink);
}

void Report(benchmark::State& state, long long sentences) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
    state.counters["sentences/s"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
}

void BM_Pipeline(benchmark::State& state) {
    Targets targets(state.range(0) != 0);
    LineAssembler assembler;
    ParserSink sink(targets.targets);
    for (auto _ : state)
        FeedAll(assembler, sink);
    Report(state, sink.sentences);
}
BENCHMARK(BM_Pipeline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ByteRules(benchmark::State& state) {
    LineAssembler assembler;
    CountingSink sink;
    for (auto _ : state) {
        FeedAll(assembler, sink);
        benchmark::DoNotOptimize(sink.bytes);
    }
    Report(state, sink.sentences);
}
BENCHMARK(BM_ByteRules)->Unit(benchmark::kMillisecond);

void BM_ParseSentence(benchmark::State& state) {
    Targets targets(state.range(0) != 0);
    std::vector<std::string> sentences;
    const std::string& s = Stream();
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find("\r\n", at);
        sentences.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    long long count = 0;
    for (auto _ : state) {
        for (const std::string& sentence : sentences)
            SentenceDecoder::Decode(sentence.c_str(), targets.targets);
        count += static_cast<long long>(sentences.size());
    }
    Report(state, count);
}
BENCHMARK(BM_ParseSentence)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
