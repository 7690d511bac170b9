#pragma once
// A sentence as a receiver sends it: "$", the body, "*", the checksum and CR LF.
#include <cstdio>
#include <string>

inline std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}
