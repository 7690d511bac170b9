#pragma once
// One run of fixora-decode: the received bytes go through the reader's byte rules to the
// sentence decoders, into Information texts and a satellite table of its own (no page, no
// window, so nothing is ever refreshed), and the decoded state comes out as JSON: after every
// sentence with --each, otherwise once at the end.
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"
#include "nmea/FixListener.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SatelliteTable.h"
#include "nmea/SentenceGate.h"
#include "tools/EpochReader.h"
#include "tools/GpxWriter.h"
#include "tools/ValuesWriter.h"
#include "tools/cli/JsonWriter.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class DecodeSession : public LineSink {
public:
    struct Options {
        bool each = false; // the state after every sentence
        // Any: every talker, each satellite with its constellation; auto chooses GP or any
        // from the sentences (nmea/TalkerChoice.h).
        Talkers talkers = Talkers::Auto;
        bool verifyChecksums = true; // false: every sentence decoded as it stands
        bool lineFeeds = false;      // a line feed alone ends a line too
        // Where what the talker choice comes to is said, as it happens, after "fixora-decode: ";
        // nullptr says nothing.
        std::FILE* notices = nullptr;
        // The pages' texts (the default), or values for other programs: JSON objects as
        // gpsd's clients read them, or CSV rows, one epoch at a time.
        enum class Output { Texts, Values, Csv } output = Output::Texts;
        // Where the fixes go as a GPX track besides the output; none when null.
        GpxWriter* gpx = nullptr;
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
    // Sentences left undecoded for a wrong checksum.
    long long WrongChecksums() const { return m_gate.WrongChecksums(); }
    // Whether the talker choice made under auto; false before, and for GP or any.
    bool TalkersChosen() const { return m_gate.Chosen(); }
    // Bytes after the last carriage return, which no line completed.
    int UnfinishedBytes() const { return m_assembler.LineLength(); }

    void OnLine(const char* line, int length, int dropped) override;
    void OnSentence(const char* sentence, int length) override;
    void OnSummedSentence(const char* sentence, int length, const SentenceSum& sum) override;
    // The texts' decoders read a sentence by its length, so lines and sentences come where
    // they lie in the bytes fed; the values' reader wants them zero-terminated.
    // In place only for the texts alone: the values' reader wants its sentence zero-terminated.
    bool TakesTextInPlace() const override {
        return m_options.output == Options::Output::Texts && !m_options.gpx;
    }
    // The gate judges checksums from the sums.
    bool TakesSums() const override { return true; }

private:
    // The start test's part of a fix is no part of a decoded capture.
    class NoFixListener : public FixListener {
    public:
        void OnFix() override {}
    };

    // The final state alone: a GGA or RMC decoded by the GP rule rewrites every text it
    // writes, so only the latest of each is kept, to be decoded when the state is written.
    void DecodeForFinalState(std::string_view sentence, const SentenceSum& sum);
    void DecodeHeld();
    void WriteState(const char* sentence, int length);
    void WriteSatellites();
    void WriteAllTalkerSatellites();

    JsonWriter& m_out;
    Options m_options;
    InformationTexts m_info;
    SatelliteTable m_table;
    NoFixListener m_listener;
    SentenceGate m_gate;
    NmeaTargets m_targets;
    LineAssembler m_assembler;
    ValuesWriter m_valuesWriter;
    EpochReader m_values;
    bool m_bAfterCr = false; // the last byte fed was a carriage return
    bool m_bFinalStateOnly;
    std::string m_held[2]; // the latest GGA and RMC, or empty
    std::vector<SatelliteTable::Shown> m_inView;
    long long m_nSentences = 0;
    long long m_nLines = 0;
    long long m_nCutLines = 0;
};
