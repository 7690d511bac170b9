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
    // The line's sentence: from its last '$' to its end, zero-terminated, when no rejected
    // byte came after that '$'.
    virtual void OnSentence(const char* sentence, int length) = 0;
};
