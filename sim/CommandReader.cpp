/*
 * Sorts a byte stream into text lines and binary frames and turns the sound ones into commands.
 * Feed hands each byte to the open frame if there is one, otherwise to the line; FinishLine and
 * FinishFrame then check, count, parse and append to the caller's vector. The unfinished line or
 * frame stays in the members between calls, so input may be cut at any byte.
 */
#include "CommandReader.h"

#include "NmeaWriter.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

// For "x$A*41" the text is "A", whose checksum 0x41 equals 4 * 16 + 1, so body becomes "A". On a
// fault body is left alone; why points to a literal and outlives the call.
CommandReader::Fault CommandReader::CheckedBody(std::string_view line, std::string& body,
                                                std::string_view& why) {
    // A sentence starts at its last "$": bytes before it are the tail of something else.
    const std::size_t dollar = line.rfind('$');
    if (dollar == std::string_view::npos) {
        why = "no '$'";
        return Fault::Malformed;
    }
    std::string_view sentence = line.substr(dollar + 1);
    while (!sentence.empty() && (sentence.back() == ' ' || sentence.back() == '\t')) {
        sentence.remove_suffix(1);
    }
    const std::size_t star = sentence.find('*');
    // Exactly two characters must follow the first star: "A*41" has it at 1 and a size of 4.
    if (star == std::string_view::npos || sentence.size() != star + 3) {
        why = "no checksum";
        return Fault::Malformed;
    }
    const int high = HexValue(sentence[star + 1]);
    const int low = HexValue(sentence[star + 2]);
    if (high < 0 || low < 0) {
        why = "checksum is not hexadecimal";
        return Fault::Malformed;
    }
    const std::string_view text = sentence.substr(0, star);
    if (NmeaWriter::Checksum(text) != high * 16 + low) {
        why = "wrong checksum";
        return Fault::BadChecksum;
    }
    body.assign(text);
    return Fault::None;
}

namespace {

// Typed char to match the input: where char is signed, this byte reads as -75 and would never
// equal the int 0xB5.
constexpr char kSync1 = '\xB5';
constexpr char kSync2 = '\x62';
// Sync, class, id and the two bytes of length come before the payload; two checksum bytes
// after it.
constexpr std::size_t kFrameHeader = 6;
constexpr std::size_t kFrameChecksum = 2;

} // namespace

std::vector<ReceiverCommand> CommandReader::Feed(std::string_view bytes) {
    std::vector<ReceiverCommand> out;
    for (const char c : bytes) {
        // An open frame takes every byte, line ends included, since a payload may hold any value.
        if (!m_frame.empty()) {
            TakeFrameByte(c, out);
            continue;
        }
        if (m_previous == kSync1 && c == kSync2) {
            StartFrame(out);
        } else if (c == '\r' || c == '\n') {
            FinishLine(out);
        } else if (m_line.size() < kMaxLine) {
            m_line += c;
        } else {
            m_overlong = true;
        }
        m_previous = m_frame.empty() ? c : 0;
    }
    return out;
}

// The view is into m_line or m_frame, cleared soon after, so a handler that keeps the text must
// copy it.
void CommandReader::Reject(std::string_view input, std::string_view why) {
    if (m_onReject) {
        m_onReject(input, why);
    }
}

void CommandReader::FinishLine(std::vector<ReceiverCommand>& out) {
    if (m_line.empty() && !m_overlong) {
        return; // the "\n" of a "\r\n", or a blank line
    }
    ++m_stats.lines;
    std::string body;
    std::string_view why;
    std::string notTaken;
    if (m_overlong) {
        ++m_stats.overlong;
        why = "line too long";
    } else {
        switch (CheckedBody(m_line, body, why)) {
        case Fault::None:
            // Counted before parsing, so accepted includes the sentences that are also counted in
            // notTaken.
            ++m_stats.accepted;
            if (auto command = ReceiverCommand::Parse(*m_family, body, notTaken)) {
                out.push_back(*command);
            } else {
                ++m_stats.notTaken;
                // why now views notTaken, which is therefore declared outside the switch and still
                // exists when Reject runs.
                why = notTaken;
            }
            break;
        case Fault::BadChecksum:
            ++m_stats.badChecksum;
            break;
        case Fault::Malformed:
            ++m_stats.malformed;
            break;
        }
    }
    if (!why.empty()) {
        Reject(m_line, why);
    }
    m_line.clear();
    m_overlong = false;
}

void CommandReader::StartFrame(std::vector<ReceiverCommand>& out) {
    // The first sync byte went into the line; what came before it on the line ends there.
    if (!m_overlong && !m_line.empty()) {
        // On an overlong line the sync byte was never stored, so there is nothing to remove.
        m_line.pop_back();
    }
    FinishLine(out);
    m_frame.assign({kSync1, kSync2});
}

void CommandReader::TakeFrameByte(char c, std::vector<ReceiverCommand>& out) {
    m_frame += c;
    if (m_frame.size() < kFrameHeader) {
        return;
    }
    // The length is little-endian: bytes 02 01 give 2 + 256 = 258, a total of 266, which is over
    // kMaxFrame and refused as soon as the header is in. The unsigned casts keep bytes from 0x80
    // up from turning negative.
    const std::size_t length = static_cast<unsigned char>(m_frame[4]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(m_frame[5]))
                                   << 8;
    const std::size_t total = kFrameHeader + length + kFrameChecksum;
    if (total > kMaxFrame) {
        ++m_stats.frames;
        ++m_stats.malformed;
        Reject(m_frame, "UBX frame too long");
        m_frame.clear();
    } else if (m_frame.size() == total) {
        FinishFrame(out);
    }
}

void CommandReader::FinishFrame(std::vector<ReceiverCommand>& out) {
    ++m_stats.frames;
    // The table's own frame builder gives the checksum the frame should end with.
    const std::string_view payload = std::string_view(m_frame).substr(
        kFrameHeader, m_frame.size() - kFrameHeader - kFrameChecksum);
    // Rebuilding the frame from class, id and payload and comparing it whole leaves the checksum
    // rule in one place, ReceiverFamily.
    const std::string sound = ReceiverFamily::UbxFrame(
        static_cast<unsigned char>(m_frame[2]), static_cast<unsigned char>(m_frame[3]), payload);
    std::string why;
    if (sound != m_frame) {
        ++m_stats.badChecksum;
        why = "wrong checksum";
    } else {
        ++m_stats.accepted;
        if (auto command = ReceiverCommand::ParseFrame(*m_family, m_frame, why)) {
            out.push_back(*command);
        } else {
            ++m_stats.notTaken;
        }
    }
    if (!why.empty()) {
        Reject(m_frame, why);
    }
    m_frame.clear();
}
