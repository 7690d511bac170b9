/*
 * Runs received bytes through two accumulators at once, the current line and a sentence inside it,
 * and reports both to the sink when a carriage return arrives, the line first. Their state
 * outlives a call to Feed, so one line may be spread over several calls. Sum works on a finished
 * sentence alone and uses none of that state.
 */
#include "fuzz/ByteRulesModel.h"

#include "gps/LineAssembler.h"

bool ByteRulesModel::Accepted(unsigned char b) {
    // Printable or white space in the C locale; bytes from 0x80 up are never either.
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E);
}

void ByteRulesModel::Keep(char b) {
    if (m_line.size() < static_cast<size_t>(LineAssembler::kMaxLength))
        m_line += b;
    else
        ++m_nDropped;
}

void ByteRulesModel::Feed(const char* bytes, size_t n, LineSink& sink) {
    for (size_t i = 0; i < n; ++i) {
        const char b = bytes[i];
        // A byte outside the accepted set still counts towards the line but ends the sentence, so
        // what follows goes to the line alone until the next '$'.
        if (!Accepted(static_cast<unsigned char>(b))) {
            Keep(b);
            m_bPending = false;
            m_sentence.clear();
        } else if (b == '\r') {
            std::string line = m_line; // the sink sees a zero after the line, as documented
            sink.OnLine(line.c_str(), static_cast<int>(line.size()), m_nDropped);
            if (m_bPending) {
                std::string sentence = m_sentence;
                sink.OnSentence(sentence.c_str(), static_cast<int>(sentence.size()));
            }
            m_line.clear();
            m_nDropped = 0;
            m_sentence.clear();
            m_bPending = false;
        } else if (b == '\n') {
            continue;
        } else {
            Keep(b);
            if (b == '$') {
                m_sentence.clear();
                m_bPending = true;
            }
            // The line's limit plays no part here: a '$' that arrives when the line is full still
            // starts a sentence.
            if (m_bPending) {
                m_sentence += b;
                // A sentence longer than its buffer is abandoned; the next '$' starts anew.
                if (m_sentence.size() > static_cast<size_t>(LineAssembler::kMaxLength)) {
                    m_sentence.clear();
                    m_bPending = false;
                }
            }
        }
    }
}

LineSink::SentenceSum ByteRulesModel::Sum(std::string_view sentence) {
    LineSink::SentenceSum sum;
    sum.known = true;
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos)
        return sum;
    sum.star = static_cast<int>(star);
    // For "$AB*" star is 3 and the sum is 0x41 ^ 0x42 = 0x03.
    for (size_t i = 1; i < star; ++i)
        sum.sum ^= static_cast<unsigned char>(sentence[i]);
    return sum;
}
