#include "nmea/NmeaNumber.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

// The first kMaxChars characters as ASCII bytes; any other character becomes a byte that no
// number contains, so the scan stops there.
template <class Char> size_t Narrow(std::basic_string_view<Char> text, char* out) {
    size_t n = text.size() < NmeaNumber::kMaxChars ? text.size() : NmeaNumber::kMaxChars;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(text[i]));
        out[i] = c < 0x80 && c != 0 ? static_cast<char>(c) : '\x01';
    }
    return n;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips white space and reads the sign; returns the position after them.
size_t ReadSign(const char* s, size_t n, bool& negative) {
    size_t i = 0;
    while (i < n && IsSpace(s[i]))
        ++i;
    negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    return i;
}

int ParseInt(const char* s, size_t n) {
    bool negative;
    size_t i = ReadSign(s, n, negative);
    long long value = 0; // ten digits at most: no overflow
    for (; i < n && IsDigit(s[i]); ++i)
        value = value * 10 + (s[i] - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ParseDouble(const char* s, size_t n) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                              1e6, 1e7, 1e8, 1e9, 1e10};
    bool negative;
    size_t i = ReadSign(s, n, negative);
    const size_t first = i;
    // Digits with at most one point; with at most ten characters the digits fit exactly in a
    // double, so digits / 10^k is the correctly rounded value that strtod gives too.
    unsigned long long mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (IsDigit(s[i])) {
            mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
            ++digits;
            decimals += point;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only with at least one digit after its letter and sign.
    size_t end = i;
    bool exponentNegative = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            exponentNegative = s[j++] == '-';
        if (j < n && IsDigit(s[j])) {
            while (j < n && IsDigit(s[j]))
                ++j;
            end = j;
        }
    }
    double value;
    if (end == i) {
        value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    } else {
        auto [ptr, ec] = std::from_chars(s + first, s + end, value, std::chars_format::general);
        (void)ptr;
        if (ec == std::errc::result_out_of_range)
            value = exponentNegative ? 0.0 : HUGE_VAL;
        else if (ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}

} // namespace

int NmeaNumber::ToInt(std::string_view text) {
    char s[kMaxChars];
    return ParseInt(s, Narrow(text, s));
}

int NmeaNumber::ToInt(std::wstring_view text) {
    char s[kMaxChars];
    return ParseInt(s, Narrow(text, s));
}

double NmeaNumber::ToDouble(std::string_view text) {
    char s[kMaxChars];
    return ParseDouble(s, Narrow(text, s));
}

double NmeaNumber::ToDouble(std::wstring_view text) {
    char s[kMaxChars];
    return ParseDouble(s, Narrow(text, s));
}
