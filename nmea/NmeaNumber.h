#pragma once
// Numbers in received text, read the way the handset's C library reads them with atoi and
// atof, from at most the first 10 characters: leading white space, an optional sign, then
// digits (for a real number also a decimal point and an exponent), up to the first character
// that does not fit; nothing numeric gives 0.
//
// Where the C libraries differ, the handset's is the reference: only plain decimal text is a
// number ("inf", "nan" and hexadecimal text give 0, as there), the decimal point is '.' in
// every locale, and a whole number too large for an int (ten digits) is held at INT_MAX or
// INT_MIN instead of wrapping. A real number beyond the double range gives infinity, one too
// small gives 0. Characters outside ASCII are never part of a number.
#include <string_view>

class NmeaNumber {
public:
    static constexpr size_t kMaxChars = 10;

    static int ToInt(std::string_view text);
    static int ToInt(std::wstring_view text);
    static double ToDouble(std::string_view text);
    static double ToDouble(std::wstring_view text);
};
