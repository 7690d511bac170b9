#pragma once
// Tells a receiver's family from what it sends unasked, by the receiver-family table's
// triggers: the first trigger of any family seen in the byte stream decides. Bytes are kept
// only as far as a trigger could still be completed by the next read.
#include "gps/ReceiverFamily.h"

#include <optional>
#include <string>

class ProtocolGuess {
public:
    void Feed(const char* bytes, size_t n);
    std::optional<ReceiverProtocol> Found() const { return m_found; }

private:
    std::string m_tail;
    std::optional<ReceiverProtocol> m_found;
};
