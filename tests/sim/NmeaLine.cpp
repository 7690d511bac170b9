/*
 * Takes receiver lines apart for the tests and builds sentences to send. Parse and Sentence
 * compute the same checksum, the XOR of the bytes between "$" and "*", so a line built without a
 * forced checksum parses with checksumOk set. Parse rejects nothing: text that is no sentence is
 * still split at its commas, with isSentence and checksumOk left false.
 */
#include "NmeaLine.h"

#include <cstdio>
#include <cstdlib>

NmeaLine NmeaLine::Parse(std::string_view line) {
    NmeaLine result;
    result.raw = line;
    result.endsWithCrLf = line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
    std::string_view text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    std::string_view body = text;
    if (!text.empty() && text.front() == '$') {
        const std::size_t star = text.rfind('*');
        // Exactly two characters must follow the last "*" once the line ending is stripped.
        if (star != std::string_view::npos && star + 3 == text.size()) {
            result.isSentence = true;
            body = text.substr(1, star - 1);
            unsigned sum = 0;
            for (const char c : body) {
                sum ^= static_cast<unsigned char>(c);
            }
            char expected[3];
            std::snprintf(expected, sizeof expected, "%02X", sum);
            result.checksumOk = text.substr(star + 1) == expected;
        }
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = body.find(',', start);
        // For the last field comma is npos, and substr cuts the huge count off at the end of body.
        // An empty body still yields one empty field, so Id() can call front().
        result.fields.emplace_back(body.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return result;
}

int NmeaLine::IntField(std::size_t n) const {
    return std::atoi(Field(n).c_str());
}

double NmeaLine::DoubleField(std::size_t n) const {
    return std::atof(Field(n).c_str());
}

std::string NmeaLine::Sentence(std::string_view body, std::optional<unsigned> forceChecksum) {
    unsigned sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", forceChecksum.value_or(sum));
    return "$" + std::string(body) + tail;
}
