#pragma once
// The handset's "%02.02f": at least two characters wide, two decimals, the exact binary value
// rounded as printf rounds it (ties to even). The result is the C library's, character for
// character, except that the decimal point is '.' in every locale (printf would follow the
// user's LC_NUMERIC once the GUI has set it, and the handset always wrote '.').
#include <cstddef>

class FixedDecimal {
public:
    // Enough for the longest double in fixed notation (309 integer digits), sign and decimals.
    static constexpr size_t kMaxLength = 330;

    // Writes the text (no terminator) to out, which holds kMaxLength characters; returns its
    // length.
    static size_t FormatTwoDecimals(double value, char* out);
};
