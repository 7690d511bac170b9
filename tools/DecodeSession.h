#pragma once
// One run of fixora-decode: the received bytes go through the reader's byte rules to the
// application's parser, on a main sheet whose pages have no windows (so nothing is ever
// refreshed), and the decoded state comes out as JSON: after every sentence with --each,
// otherwise once at the end.
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"
#include "tools/JsonWriter.h"

#include <cstddef>

class CMainSheet;

class DecodeSession : public LineSink {
public:
    DecodeSession(JsonWriter& out, bool each);
    ~DecodeSession() override;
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

private:
    void WriteState(const char* sentence, int length);

    JsonWriter& m_out;
    bool m_bEach;
    CMainSheet* m_pSheet;
    LineAssembler m_assembler;
    long long m_nSentences = 0;
    long long m_nLines = 0;
    long long m_nCutLines = 0;
};
