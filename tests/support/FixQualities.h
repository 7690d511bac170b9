#pragma once
// Which GGA fix qualities are a fix, as one table that every reader of a GGA is run against
// (the start rule, the pages' decoder, fixora-decode's values, fixora-ttff's reader), so that
// a reader that takes one more quality, or one fewer, fails its test. Only a position counts:
// GPS (1), differential (2) and dead reckoning (6); not PPS (3), the RTK kinds (4, 5), manual
// input (7) or simulation (8), and the text must be the digit alone.
#include <cstdio>
#include <string>
#include <string_view>

struct FixQualityCase {
    const char* quality; // the GGA's sixth field as sent
    bool fix;
};

inline constexpr FixQualityCase kFixQualities[] = {
    {"0", false},  {"1", true},   {"2", true},   {"3", false}, {"4", false},
    {"5", false},  {"6", true},   {"7", false},  {"8", false}, {"", false},
    {"01", false}, {"1 ", false}, {" 1", false},
};

// A GGA with a position that can be true and the given quality, with its checksum.
inline std::string GgaOfQuality(std::string_view quality) {
    const std::string body = "GPGGA,123519,4807.0380,N,01131.0000,E," + std::string(quality) +
                             ",08,0.9,545.4,M,46.9,M,,";
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}
