#pragma once
// Receives what LineAssembler cuts out of the byte stream, for each complete line in this
// order: the line (for the console and the output log), then the sentence it carries, if any
// (for the parser). Both texts are valid only during the call: the assembler's own buffers,
// or, for a sink that takes them in place, the bytes fed to the assembler.
class LineSink {
public:
    // What the byte rules learned of a sentence's checksum while they scanned it, so that it
    // need not be walked again: where its first '*' lies and the XOR of every byte between
    // the '$' and that '*'.
    struct SentenceSum {
        bool known = false; // false: not summed on the way; whoever needs the sum takes it
        int star = -1;      // the first '*', counted from the '$'; -1 for none
        unsigned char sum = 0;
    };

    virtual ~LineSink() = default;
    // A line: every byte received since the last carriage return except line feeds, with a
    // zero byte after it (line[length] == 0) unless the sink takes texts in place. A line
    // longer than LineAssembler::kMaxLength arrives cut to its first kMaxLength bytes;
    // dropped counts the bytes left off.
    virtual void OnLine(const char* line, int length, int dropped) = 0;
    // For a sink that keeps every byte (the output log): the bytes of a line past
    // kMaxLength, in order, as they arrive. When a line first runs past its buffer, its first
    // kMaxLength bytes come first, so the calls together give the whole line; OnLine follows
    // at its carriage return with the cut line and dropped > 0.
    virtual void OnOverflow(const char* /*bytes*/, int /*length*/) {}
    // The line's sentence: from its last '$' to its end, when no rejected byte came after
    // that '$'; zero-terminated unless the sink takes texts in place.
    virtual void OnSentence(const char* sentence, int length) = 0;
    // The same with its sum: the byte rules call this one, which by default drops the sum.
    virtual void OnSummedSentence(const char* sentence, int length, const SentenceSum& /*sum*/) {
        OnSentence(sentence, length);
    }
    // True for a sink that reads the sums: only for it does the scan take them.
    virtual bool TakesSums() const { return false; }
    // True for a sink that reads texts by their length alone: a line that lies whole in the
    // bytes of one Feed is then handed on where it lies, without a copy and without the zero
    // after it (the byte there is the line's carriage return).
    virtual bool TakesTextInPlace() const { return false; }
};
