#include "tools/ttff/ProtocolGuess.h"

#include <algorithm>

void ProtocolGuess::Feed(const char* bytes, size_t n) {
    if (m_found)
        return;
    m_tail.append(bytes, n);
    size_t longest = 0;
    size_t first = std::string::npos;
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        for (const std::string& trigger : family.triggers) {
            longest = std::max(longest, trigger.size());
            const size_t at = m_tail.find(trigger);
            if (at != std::string::npos && (first == std::string::npos || at < first)) {
                first = at;
                m_found = family.protocol;
            }
        }
    }
    if (!m_found && longest > 1 && m_tail.size() >= longest)
        m_tail.erase(0, m_tail.size() - (longest - 1));
}
