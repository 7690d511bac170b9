#pragma once
// The byte rules of the receiver link: cuts the received byte stream into lines at carriage
// returns and, from the last '$' of each line, into the sentence it carries. The reader thread
// and fixora-decode both run their bytes through this one class, so the two agree on every
// byte; the result does not depend on how the stream is split into reads.
//
// Per byte, the first rule that fits:
//   1. a rejected byte (not printable and not white space: 0x00-0x08, 0x0E-0x1F, 0x7F, and
//      0x80-0xFF, which NMEA's ASCII never holds) is kept in the line, and the pending
//      sentence is abandoned;
//   2. carriage return completes the line (LineSink::OnLine, then OnSentence if one is
//      pending);
//   3. line feed is ignored;
//   4. any other byte is kept in the line; '$' starts the sentence again; the byte is kept in
//      the pending sentence.
//
// Both buffers hold kBufferSize bytes, their terminating zero included. A line that runs
// longer keeps its first kMaxLength bytes for the console and counts the rest, which it hands
// on as it comes (LineSink::OnOverflow) so that the log can keep every byte;
// a sentence that runs longer is abandoned (a cut sentence would decode as a wrong one), and
// the next '$' on the line starts a new one. Nothing is ever written beyond the buffers and
// nothing is allocated.
//
// The bytes are scanned many at a time up to the next one that matters (gps/ByteScan.h). A
// line that lies whole in one read is copied to the line buffer only when the sink wants the
// zero after it (LineSink::TakesTextInPlace), and for a sink that takes sums its sentence
// comes with the checksum's sum taken by the same scan (LineSink::OnSummedSentence); a line
// that spans reads is summed by whoever needs it.
#include "gps/LineSink.h"

#include <cstddef>

class LineAssembler {
public:
    static constexpr int kBufferSize = 2048;
    static constexpr int kMaxLength = kBufferSize - 1;

    // How the bytes are scanned: both ways give the same lines and sentences.
    enum class Scan {
        Wide,     // sixteen bytes at a time where the machine has SSE2, else as Portable
        Portable, // eight bytes a word, on any machine
    };

    explicit LineAssembler(Scan scan = Scan::Wide) : m_bWide(scan == Scan::Wide) {}

    // Applies the byte rules to n bytes in order. The sink must not feed this assembler.
    void Feed(const char* bytes, size_t n, LineSink& sink);
    // Drops a partly received line, as when the reader ends.
    void Reset();

    int LineLength() const { return m_nLineLength; }
    bool SentencePending() const { return m_bSentencePending == 1; }

private:
    template <bool kWide>
    void FeedWith(const unsigned char* p, const unsigned char* end, LineSink& sink);
    // Lines from p on, while nothing of one is stored: each handed on at once when its
    // carriage return comes before end within kMaxLength bytes; the first that does not is
    // stored as far as it goes. Gives where to go on.
    template <bool kWide>
    const unsigned char* WholeLines(const unsigned char* p, const unsigned char* end,
                                    LineSink& sink, bool inPlace, bool sums);
    // A whole line from start to its carriage return, and its sentence from dollar if any,
    // with its sum when sums are taken.
    void HandOn(const unsigned char* start, const unsigned char* cr, const unsigned char* dollar,
                const unsigned char* star, unsigned char sum, bool sums, LineSink& sink,
                bool inPlace);
    void AppendPlain(const char* bytes, int n, LineSink& sink);
    // Bytes past the line's buffer: handed on, after the buffer's content the first time.
    void Overflow(const char* bytes, int n, LineSink& sink);
    void CompleteLine(LineSink& sink);

    bool m_bWide;
    int m_nLineLength = 0;
    int m_nLineDropped = 0;
    int m_bSentencePending = 0;
    // The pending sentence is the end of the line from its '$' on, so while the line fits its
    // buffer the sentence is read there, from m_nSentenceStart. Only when the line runs past
    // its buffer does the sentence go on in a buffer of its own (m_bSentenceApart).
    int m_nSentenceStart = 0;
    bool m_bSentenceApart = false;
    int m_nSentenceLength = 0; // in m_sentence, while apart
    char m_line[kBufferSize];
    char m_sentence[kBufferSize];
};
