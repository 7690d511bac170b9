// The reader's path for arbitrary received bytes: the byte rules, then the decoders on plain
// targets (as fixora-decode runs them), with the GP talker only and with every talker.
//
// Beyond what ASan and UBSan catch, the assembler must hand out exactly what the plain model
// of the byte rules does (fuzz/ByteRulesModel), whether the bytes come in one read or in reads
// of any sizes (a line that spans reads is the same line), whether it scans sixteen bytes at
// a time or by the portable way, and whether its sink takes texts in place or copied; a
// checksum sum taken on the way must be the plain walk's (fuzz/RecordingSink.h). The
// decoders must give the same state for a sentence read in place as for its copy.
#include "fuzz/ByteRulesModel.h"
#include "fuzz/RecordingSink.h"
#include "gps/LineAssembler.h"
#include "nmea/FixListener.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SatelliteTable.h"
#include "nmea/SentenceDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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

// One run's decoded state, fresh each time, so that a crash does not depend on earlier
// inputs.
struct DecodedState {
    explicit DecodedState(bool allTalkers) {
        targets.information = info.get();
        targets.satellites = table.get();
        targets.fixListener = &listener;
        targets.allTalkers = allTalkers;
        table->m_bAllTalkers = allTalkers;
    }
    std::unique_ptr<InformationTexts> info = std::make_unique<InformationTexts>();
    std::unique_ptr<SatelliteTable> table = std::make_unique<SatelliteTable>();
    IgnoredFixes listener;
    NmeaTargets targets;
};

bool SameTexts(const InformationTexts& a, const InformationTexts& b) {
    const CString InformationTexts::*texts[] = {
        &InformationTexts::m_strLatitude, &InformationTexts::m_strLongitude,
        &InformationTexts::m_strAltitude, &InformationTexts::m_strUtcTime,
        &InformationTexts::m_strSpeed,    &InformationTexts::m_strCourse,
        &InformationTexts::m_strDate,     &InformationTexts::m_strFixMode,
        &InformationTexts::m_strPdop,     &InformationTexts::m_strHdop,
        &InformationTexts::m_strVdop,     &InformationTexts::m_strVersion,
    };
    for (auto text : texts) {
        if (std::wstring_view((a.*text).Str()) != std::wstring_view((b.*text).Str()))
            return false;
    }
    return true;
}

void Decode(const RecordingSink& sink, bool allTalkers) {
    DecodedState copied(allTalkers), inPlace(allTalkers);
    for (const RecordingSink::Event& e : sink.events) {
        if (!e.sentence)
            continue;
        SentenceDecoder::Decode(e.text.c_str(), copied.targets);
        // The same bytes with no zero after them, as a sentence lies in a read.
        const std::vector<char> bytes(e.text.begin(), e.text.end());
        SentenceDecoder::Decode(std::string_view(bytes.data(), bytes.size()), inPlace.targets);
    }
    if (!SameTexts(*copied.info, *inPlace.info))
        RecordingSink::Fail("a sentence read in place decodes differently from its copy");
    // What the page and fixora-decode read of the any-talker layout.
    std::vector<SatelliteTable::Shown> inView, bars;
    copied.table->SatellitesInView(inView);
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

    for (const LineAssembler::Scan scan :
         {LineAssembler::Scan::Wide, LineAssembler::Scan::Portable}) {
        for (const bool inPlace : {false, true}) {
            auto whole = std::make_unique<LineAssembler>(scan);
            // Sums are taken for the sink that reads in place, not for the one that copies.
            RecordingSink wholeOut(true, inPlace, inPlace);
            whole->Feed(bytes, size, wholeOut);
            if (wholeOut.events != expected.events)
                RecordingSink::Fail("one read differs from the byte rules");
            if (whole->LineLength() != model.LineLength() ||
                whole->SentencePending() != model.SentencePending())
                RecordingSink::Fail("unfinished line differs from the byte rules");

            auto split = std::make_unique<LineAssembler>(scan);
            RecordingSink splitOut(true, inPlace, inPlace);
            FeedInReads(*split, bytes, size, splitOut);
            if (splitOut.events != expected.events)
                RecordingSink::Fail("split reads differ from one read");
        }
    }

    Decode(expected, false);
    Decode(expected, true);
    return 0;
}
