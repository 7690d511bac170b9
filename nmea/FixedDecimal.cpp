#include "nmea/FixedDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Below this the value times 100 is a whole number of at most 17 digits, exact in 64 bits.
constexpr double kFastLimit = 1e15;

// value * 100 rounded to the nearest whole number, ties to even, computed exactly from the
// binary value (value = mantissa * 2^exponent), as printf rounds.
std::uint64_t Hundredths(double value) {
    int exponent;
    const double fraction = std::frexp(value, &exponent); // value = fraction * 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const std::uint64_t scaled = mantissa * 100; // below 2^60
    const int shift = 53 - exponent;             // value * 100 = scaled / 2^shift
    if (shift <= 0)
        return scaled << -shift;
    if (shift > 62)
        return 0; // below a hundredth of a half: scaled < 2^60 <= 2^(shift - 1)
    const std::uint64_t whole = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return whole + (rest > half || (rest == half && (whole & 1) != 0));
}

} // namespace

size_t FixedDecimal::FormatTwoDecimals(double value, char* out) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFastLimit)) {
        // Large, infinite or not a number: the standard defines std::to_chars with a precision as
        // printf in the "C" locale.
        auto [end, ec] = std::to_chars(out, out + kMaxLength, value, std::chars_format::fixed, 2);
        return ec == std::errc() ? static_cast<size_t>(end - out) : 0;
    }
    char* p = out;
    if (std::signbit(value))
        *p++ = '-'; // as printf: -0.001 gives "-0.00"
    const std::uint64_t hundredths = magnitude == 0 ? 0 : Hundredths(magnitude);
    p = std::to_chars(p, out + kMaxLength, hundredths / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + hundredths % 100 / 10);
    *p++ = static_cast<char>('0' + hundredths % 10);
    // The width of 2 never pads: the shortest result, "0.00", is longer.
    return static_cast<size_t>(p - out);
}
