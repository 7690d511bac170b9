#pragma once
// The receiver link's byte rules written out the plain way, one byte at a time with growing
// strings, as LineAssembler.h states them. The fuzzer holds the tuned assembler to this model.
#include "gps/LineSink.h"

#include <cstddef>
#include <string>
#include <string_view>

class ByteRulesModel {
public:
    void Feed(const char* bytes, size_t n, LineSink& sink);
    // A sentence's sum as the assembler takes it on the way (LineSink::SentenceSum), the
    // plain way: its first '*', and the XOR of the bytes between the '$' and it.
    static LineSink::SentenceSum Sum(std::string_view sentence);

    int LineLength() const { return static_cast<int>(m_line.size()); }
    bool SentencePending() const { return m_bPending; }

private:
    static bool Accepted(unsigned char b);
    void Keep(char b);

    std::string m_line;
    int m_nDropped = 0;
    std::string m_sentence;
    bool m_bPending = false;
};
