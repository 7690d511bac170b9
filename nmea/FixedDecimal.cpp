#include "nmea/FixedDecimal.h"

#include <charconv>

size_t FixedDecimal::FormatTwoDecimals(double value, char* out) {
    // std::to_chars with a precision is specified as printf in the "C" locale, and is exact.
    auto [end, ec] = std::to_chars(out, out + kMaxLength, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return 0;
    size_t length = static_cast<size_t>(end - out);
    // The width of 2 never pads: the shortest result, "inf" or "0.00", is longer.
    return length;
}
