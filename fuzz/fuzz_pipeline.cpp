// The reader's path for arbitrary received bytes: the byte rules, then the decoders on plain
// targets (as fixora-decode runs them), with the GP talker only and with every talker.
//
// Beyond what ASan and UBSan catch, the assembler must hand out exactly what the plain model
// of the byte rules does (fuzz/ByteRulesModel), whether the bytes come in one read or in reads
// of any sizes: a line that spans reads is the same line.
#include "fuzz/ByteRulesModel.h"
#include "fuzz/RecordingSink.h"
#include "gps/LineAssembler.h"
#include "nmea/FixListener.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SentenceDecoder.h"
#include "pages/InformationTexts.h"
#include "pages/SatelliteTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Reads of 1 to 1023 bytes (what the reader asks for), their sizes drawn from the input so
// that a crash replays the same way.
void FeedInReads(LineAssembler& assembler, const char* bytes, size_t n, LineSink& sink) {
    uint32_t state = static_cast<uint32_t>(n) * 2654435761u + 1;
    for (size_t at = 0; at < n;) {
        state = state * 1103515245u + 12345u;
        size_t read = 1 + (state >> 16) % ((state & 0x100) ? 7 : 1023);
        if (read > n - at)
            read = n - at;
        assembler.Feed(bytes + at, read, sink);
        at += read;
    }
}

class IgnoredFixes : public FixListener {
public:
    void OnFix() override {}
};

// Fresh targets each time, so that a crash does not depend on earlier inputs.
void Decode(const RecordingSink& sink, bool allTalkers) {
    auto info = std::make_unique<InformationTexts>();
    auto table = std::make_unique<SatelliteTable>();
    IgnoredFixes listener;
    NmeaTargets targets;
    targets.information = info.get();
    targets.satellites = table.get();
    targets.fixListener = &listener;
    targets.allTalkers = allTalkers;
    table->m_bAllTalkers = allTalkers;
    for (const RecordingSink::Event& e : sink.events) {
        if (e.sentence)
            SentenceDecoder::Decode(e.text.c_str(), targets);
    }
    // What the page and fixora-decode read of the any-talker layout.
    std::vector<SatelliteTable::Shown> inView, bars;
    table->SatellitesInView(inView);
    SatelliteTable::ChooseBars(inView, bars);
    if (bars.size() > SatelliteTable::kSlots ||
        inView.size() > static_cast<size_t>(Constellations::kCount * Constellations::kMaxNumber))
        RecordingSink::Fail("more satellites shown than the table can hold");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);

    ByteRulesModel model;
    RecordingSink expected(false);
    model.Feed(bytes, size, expected);

    auto whole = std::make_unique<LineAssembler>();
    RecordingSink wholeOut;
    whole->Feed(bytes, size, wholeOut);
    if (wholeOut.events != expected.events)
        RecordingSink::Fail("one read differs from the byte rules");
    if (whole->LineLength() != model.LineLength() ||
        whole->SentencePending() != model.SentencePending())
        RecordingSink::Fail("unfinished line differs from the byte rules");

    auto split = std::make_unique<LineAssembler>();
    RecordingSink splitOut;
    FeedInReads(*split, bytes, size, splitOut);
    if (splitOut.events != expected.events)
        RecordingSink::Fail("split reads differ from one read");

    Decode(expected, false);
    Decode(expected, true);
    return 0;
}
