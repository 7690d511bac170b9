#include "CommandReader.h"

#include "NmeaWriter.h"

namespace {

int hexValue(char c) {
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

CommandReader::Fault CommandReader::checkedBody(std::string_view line, std::string& body,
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
    if (star == std::string_view::npos || sentence.size() != star + 3) {
        why = "no checksum";
        return Fault::Malformed;
    }
    const int high = hexValue(sentence[star + 1]);
    const int low = hexValue(sentence[star + 2]);
    if (high < 0 || low < 0) {
        why = "checksum is not hexadecimal";
        return Fault::Malformed;
    }
    const std::string_view text = sentence.substr(0, star);
    if (NmeaWriter::checksum(text) != high * 16 + low) {
        why = "wrong checksum";
        return Fault::BadChecksum;
    }
    body.assign(text);
    return Fault::None;
}

std::vector<std::string> CommandReader::feed(std::string_view bytes) {
    std::vector<std::string> out;
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            finishLine(out);
        } else if (m_line.size() < kMaxLine) {
            m_line += c;
        } else {
            m_overlong = true;
        }
    }
    return out;
}

void CommandReader::finishLine(std::vector<std::string>& out) {
    if (m_line.empty() && !m_overlong) {
        return; // the "\n" of a "\r\n", or a blank line
    }
    ++m_stats.lines;
    std::string body;
    std::string_view why;
    if (m_overlong) {
        ++m_stats.overlong;
        why = "line too long";
    } else {
        switch (checkedBody(m_line, body, why)) {
        case Fault::None:
            ++m_stats.accepted;
            out.push_back(std::move(body));
            break;
        case Fault::BadChecksum:
            ++m_stats.badChecksum;
            break;
        case Fault::Malformed:
            ++m_stats.malformed;
            break;
        }
    }
    if (!why.empty() && m_onReject) {
        m_onReject(m_line, why);
    }
    m_line.clear();
    m_overlong = false;
}
