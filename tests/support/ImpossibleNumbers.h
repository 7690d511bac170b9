#pragma once
// Texts that no numeric option of any Fixora program may take, whatever its range: not a
// number, not finite, beyond every range, with text around the number, or nothing. Each
// program's parser runs the whole table against each of its numeric options.
#include "support/CaseName.h"

#include <ostream>
#include <string_view>

struct ImpossibleNumber {
    const char* legend;
    std::string_view text;
};

inline constexpr ImpossibleNumber kImpossibleNumbers[] = {
    {"NotANumber", "nan"},
    {"NotANumberInCapitals", "NAN"},
    {"NotANumberWithPayload", "nan(1)"},
    {"Infinity", "inf"},
    {"NegativeInfinity", "-infinity"},
    {"BeyondDouble", "1e400"},
    {"BeyondSixtyFourBits", "18446744073709551616"},
    {"BeyondEveryRange", "1e30"},
    {"FarBelowEveryRange", "-1e30"},
    {"Empty", ""},
    {"Unit", "5s"},
    {"LeadingBlank", " 5"},
    {"TrailingBlank", "5 "},
    {"Plus", "+5"},
    {"Hexadecimal", "0x10"},
    {"Word", "soon"},
};

inline void PrintTo(const ImpossibleNumber& c, std::ostream* os) {
    PrintLegend(c, os);
}
