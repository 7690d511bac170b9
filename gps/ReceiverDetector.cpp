#include "gps/ReceiverDetector.h"

#include "gps/SentenceId.h"

#include <cstdio>
#include <string_view>

namespace {

// Sync, class, id and the two bytes of length come before the payload; two checksum bytes
// after it.
constexpr size_t kFrameHeader = 6;
constexpr size_t kFrameChecksum = 2;

// "$GPTXT", "$GNTXT", "$BDTXT": a text sentence of any talker.
bool IsTextSentence(std::string_view identifier) {
    return SentenceId::Type(identifier, true) == "TXT";
}

bool Seen(const ReceiverTrigger& trigger, std::string_view sentence) {
    const std::string_view identifier = SentenceId::Of(sentence);
    switch (trigger.where) {
    case ReceiverTrigger::Where::SentenceStart:
        return sentence.substr(0, trigger.text.size()) == trigger.text;
    case ReceiverTrigger::Where::Identifier:
        return identifier.find(trigger.text) != std::string_view::npos;
    case ReceiverTrigger::Where::TextSentence:
        return IsTextSentence(identifier) &&
               sentence.find(trigger.text, identifier.size()) != std::string_view::npos;
    case ReceiverTrigger::Where::UbxFrame:
        return false; // followed in the raw bytes
    }
    return false;
}

} // namespace

ReceiverDetector::ReceiverDetector() {
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        for (const ReceiverTrigger& trigger : family.triggers) {
            if (trigger.where == ReceiverTrigger::Where::UbxFrame && trigger.text.size() == 2) {
                m_frameFamily = &family;
                m_frameTrigger = &trigger;
            }
        }
    }
}

const ReceiverFamily* ReceiverDetector::Feed(const char* bytes, size_t length) {
    if (m_family)
        return nullptr;
    for (size_t i = 0; i < length && !m_family; ++i) {
        const char c = bytes[i];
        TakeFrameByte(c);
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

void ReceiverDetector::TakeFrameByte(char c) {
    if (!m_frameTrigger)
        return;
    if (m_frame.empty()) {
        const std::string& sync = m_frameTrigger->text;
        if (m_previous == sync[0] && c == sync[1])
            m_frame = sync;
        m_previous = m_frame.empty() ? c : 0;
        return;
    }
    m_frame.push_back(c);
    FollowFrame();
}

// Checks the frame under way once it is whole. A sync that was noise may have taken the start
// of a real frame as its own length and payload: the next sync among the bytes it took is
// followed instead.
void ReceiverDetector::FollowFrame() {
    while (m_frame.size() >= kFrameHeader) {
        const size_t payload = static_cast<unsigned char>(m_frame[4]) |
                               static_cast<size_t>(static_cast<unsigned char>(m_frame[5])) << 8;
        const size_t total = kFrameHeader + payload + kFrameChecksum;
        if (total <= kMaxFrame) {
            if (m_frame.size() < total)
                return; // more to come
            if (IsSoundFrame(std::string_view(m_frame).substr(0, total))) {
                Decide(*m_frameFamily, *m_frameTrigger);
                char what[40];
                std::snprintf(what, sizeof what, "a UBX frame, class %02X id %02X",
                              static_cast<unsigned char>(m_frame[2]),
                              static_cast<unsigned char>(m_frame[3]));
                m_frameEvidence = what;
                m_frame.clear();
                return;
            }
        }
        const size_t next = m_frame.find(m_frameTrigger->text, 1);
        if (next == std::string::npos) {
            m_previous = m_frame.back(); // perhaps the first half of the next sync
            m_frame.clear();
            return;
        }
        m_frame.erase(0, next);
    }
}

bool ReceiverDetector::IsSoundFrame(std::string_view frame) {
    const std::string_view payload =
        frame.substr(kFrameHeader, frame.size() - kFrameHeader - kFrameChecksum);
    return ReceiverFamily::UbxFrame(static_cast<unsigned char>(frame[2]),
                                    static_cast<unsigned char>(frame[3]), payload) == frame;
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
    return m_trigger->where == ReceiverTrigger::Where::UbxFrame ? m_frameEvidence : m_trigger->text;
}
