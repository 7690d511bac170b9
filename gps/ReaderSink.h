#pragma once
// Where the reader thread's complete lines go, in order: the Settings page's console, the
// output log, then the parser.
#include "gps/LineSink.h"
#include "gps/ReceiverDetector.h"

#include <string>

class CFixoraApp;
class CSetting;

class ReaderSink : public LineSink {
public:
    explicit ReaderSink(CFixoraApp& app) : m_app(app) {}
    void OnLine(const char* line, int length, int dropped) override;
    void OnOverflow(const char* bytes, int length) override;
    void OnSentence(const char* sentence, int length) override;
    // The bytes of one read as they came, before the line rules: under the "auto" protocol
    // they tell the receiver's family.
    void OnBytes(const char* bytes, int length);

private:
    CSetting* Page() const;

    // Bytes of a line longer than the line buffer are kept up to this many before they go to
    // the log as they come.
    static constexpr size_t kLongLineLimit = 1 << 20;

    CFixoraApp& m_app;
    wchar_t m_display[2048];
    std::string m_longLine;    // the current line, whole, once it is longer than the buffer
    bool m_bStreaming = false; // the current line's first pieces have gone to the log already
    ReceiverDetector m_detector;
    bool m_detecting = DetectsReceiver(); // "auto", until the family is known
    static bool DetectsReceiver();
};
