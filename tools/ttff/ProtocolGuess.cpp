#include "tools/ttff/ProtocolGuess.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace {

// A trigger's text, whether the table holds it as a plain string or with a note of where it
// stands (the text is what is looked for here either way).
template <class Trigger> std::string_view TextOf(const Trigger& trigger) {
    if constexpr (std::is_convertible_v<const Trigger&, std::string_view>)
        return trigger;
    else
        return trigger.text;
}

} // namespace

void ProtocolGuess::Feed(const char* bytes, size_t n) {
    if (m_found)
        return;
    m_tail.append(bytes, n);
    size_t longest = 0;
    size_t first = std::string::npos;
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        for (const auto& entry : family.triggers) {
            const std::string_view trigger = TextOf(entry);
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
