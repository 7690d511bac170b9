#pragma once
// One run of fixora-decode: the received bytes go through the reader's byte rules to the
// sentence decoders, into Information texts and a satellite table of its own (no page, no
// window, so nothing is ever refreshed), and the decoded state comes out as JSON: after every
// sentence with --each, otherwise once at the end.
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"
#include "nmea/FixListener.h"
#include "nmea/NmeaTargets.h"
#include "pages/InformationTexts.h"
#include "pages/SatelliteTable.h"
#include "tools/JsonWriter.h"

#include <cstddef>
#include <string>
#include <vector>

class DecodeSession : public LineSink {
public:
    struct Options {
        bool each = false;       // the state after every sentence
        bool allTalkers = false; // every talker, each satellite with its constellation
        bool lineFeeds = false;  // a line feed alone ends a line too
    };

    DecodeSession(JsonWriter& out, const Options& options);
    DecodeSession(const DecodeSession&) = delete;
    DecodeSession& operator=(const DecodeSession&) = delete;

    // Bytes of the stream in order; how the stream is split makes no difference.
    void Feed(const char* bytes, size_t n);
    // The end of the stream: writes the final state unless each sentence's was written.
    void Finish();

    long long Sentences() const { return m_nSentences; }
    long long Lines() const { return m_nLines; }
    long long CutLines() const { return m_nCutLines; }
    // Bytes after the last carriage return, which no line completed.
    int UnfinishedBytes() const { return m_assembler.LineLength(); }

    void OnLine(const char* line, int length, int dropped) override;
    void OnSentence(const char* sentence, int length) override;
    // Lines are only counted and sentences read by their length: no copy of either.
    bool TakesTextInPlace() const override { return true; }

private:
    // The start test's part of a fix is no part of a decoded capture.
    class NoFixListener : public FixListener {
    public:
        void OnFix() override {}
    };

    void WriteState(const char* sentence, int length);
    void WriteSatellites();
    void WriteAllTalkerSatellites();

    JsonWriter& m_out;
    Options m_options;
    InformationTexts m_info;
    SatelliteTable m_table;
    NoFixListener m_listener;
    NmeaTargets m_targets;
    LineAssembler m_assembler;
    bool m_bAfterCr = false; // the last byte fed was a carriage return
    std::vector<SatelliteTable::Shown> m_inView;
    // Without --each only the final state is written: the last GGA and RMC, whose texts each
    // one writes in full, are decoded at the end instead of every one as it comes.
    std::string m_lastPosition;
    std::string m_lastTime;
    long long m_nSentences = 0;
    long long m_nLines = 0;
    long long m_nCutLines = 0;
};
