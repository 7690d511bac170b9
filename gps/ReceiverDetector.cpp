#include "gps/ReceiverDetector.h"

#include <string_view>

namespace {

// Longer than every binary trigger of the table.
constexpr size_t kTail = 8;

// "$GPTXT", "$GNTXT", "$BDTXT": a text sentence of any two-letter talker.
bool IsTextSentence(std::string_view identifier) {
    return identifier.size() == 6 && identifier.substr(3) == "TXT";
}

bool Seen(const ReceiverTrigger& trigger, std::string_view sentence) {
    const std::string_view identifier = sentence.substr(0, sentence.find_first_of(",*"));
    switch (trigger.where) {
    case ReceiverTrigger::Where::SentenceStart:
        return sentence.substr(0, trigger.text.size()) == trigger.text;
    case ReceiverTrigger::Where::Identifier:
        return identifier.find(trigger.text) != std::string_view::npos;
    case ReceiverTrigger::Where::TextSentence:
        return IsTextSentence(identifier) &&
               sentence.find(trigger.text, identifier.size()) != std::string_view::npos;
    case ReceiverTrigger::Where::Bytes:
        return false; // looked for in the raw bytes
    }
    return false;
}

} // namespace

const ReceiverFamily* ReceiverDetector::Feed(const char* bytes, size_t length) {
    if (m_family)
        return nullptr;
    for (size_t i = 0; i < length && !m_family; ++i) {
        const char c = bytes[i];
        m_tail.push_back(c);
        if (m_tail.size() > kTail)
            m_tail.erase(0, 1);
        CheckBytes();
        if (c == '\r' || c == '\n') {
            CheckLine();
            m_line.clear();
        } else if (m_line.size() < kKeptLine) {
            m_line.push_back(c);
        }
    }
    return m_family;
}

void ReceiverDetector::Decide(const ReceiverFamily& family, const ReceiverTrigger& trigger) {
    m_family = &family;
    m_trigger = &trigger;
}

void ReceiverDetector::CheckBytes() {
    const std::string_view tail = m_tail;
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        for (const ReceiverTrigger& trigger : family.triggers) {
            if (trigger.where == ReceiverTrigger::Where::Bytes && tail.ends_with(trigger.text)) {
                Decide(family, trigger);
                return;
            }
        }
    }
}

void ReceiverDetector::CheckLine() {
    if (m_family)
        return;
    // The sentence starts at the line's last '$', as the reader cuts it.
    const size_t dollar = m_line.rfind('$');
    if (dollar == std::string::npos)
        return;
    const std::string_view sentence = std::string_view(m_line).substr(dollar);
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        for (const ReceiverTrigger& trigger : family.triggers) {
            if (Seen(trigger, sentence)) {
                Decide(family, trigger);
                return;
            }
        }
    }
}

std::string ReceiverDetector::Evidence() const {
    if (!m_trigger)
        return {};
    if (m_trigger->where != ReceiverTrigger::Where::Bytes)
        return m_trigger->text;
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : m_trigger->text) {
        if (!hex.empty())
            hex += ' ';
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}
