#pragma once
// Receives what LineAssembler cuts out of the byte stream, for each complete line in this
// order: the line (for the console and the output log), then the sentence it carries, if any
// (for the parser). Both texts are the assembler's own buffers, valid only during the call.
class LineSink {
public:
    virtual ~LineSink() = default;
    // A line: every byte received since the last carriage return except line feeds, with a
    // zero byte after it (line[length] == 0). A line longer than LineAssembler::kMaxLength
    // arrives cut to its first kMaxLength bytes; dropped counts the bytes left off.
    virtual void OnLine(const char* line, int length, int dropped) = 0;
    // For a sink that keeps every byte (the output log): the bytes of a line past
    // kMaxLength, in order, as they arrive. When a line first runs past its buffer, its first
    // kMaxLength bytes come first, so the calls together give the whole line; OnLine follows
    // at its carriage return with the cut line and dropped > 0.
    virtual void OnOverflow(const char* /*bytes*/, int /*length*/) {}
    // The line's sentence: from its last '$' to its end, zero-terminated, when no rejected
    // byte came after that '$'.
    virtual void OnSentence(const char* sentence, int length) = 0;
};
