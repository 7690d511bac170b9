#pragma once
// Where the reader thread's complete lines go, in order: the Settings page's console, the
// output log, then the parser.
#include "gps/LineSink.h"

class CFixoraApp;
class CSetting;

class ReaderSink : public LineSink {
public:
    explicit ReaderSink(CFixoraApp& app) : m_app(app) {}
    void OnLine(const char* line, int length, int dropped) override;
    void OnOverflow(const char* bytes, int length) override;
    void OnSentence(const char* sentence, int length) override;

private:
    CSetting* Page() const;

    CFixoraApp& m_app;
    wchar_t m_display[2048];
};
