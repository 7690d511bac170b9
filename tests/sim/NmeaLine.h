#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line from the receiver taken apart for checking: its fields (field 0 the
// identifier without "$") and whether its checksum and ending are right.
struct NmeaLine {
    std::string raw;
    std::vector<std::string> fields;
    bool isSentence = false; // starts with "$" and has "*hh"
    bool checksumOk = false; // the two hex digits match the body
    bool endsWithCrLf = false;

    static NmeaLine Parse(std::string_view line);

    const std::string& Id() const { return fields.front(); }
    bool Is(std::string_view identifier) const { return isSentence && Id() == identifier; }
    // Field n, or empty when the sentence is shorter.
    std::string Field(std::size_t n) const { return n < fields.size() ? fields[n] : std::string(); }
    int IntField(std::size_t n) const;
    double DoubleField(std::size_t n) const;

    // The whole body (between "$" and "*") with its checksum, ready to send.
    static std::string Sentence(std::string_view body, std::optional<unsigned> forceChecksum = {});
};
