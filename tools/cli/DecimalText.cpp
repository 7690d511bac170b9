/*
 * Rounds a value, prints it in fixed notation with the full number of decimals, then strips what
 * that width left over.
 */
#include "tools/cli/DecimalText.h"

#include <charconv>
#include <cmath>

std::string DecimalText::Of(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return "0";
    std::string s(text, end);
    // Without a point the zeros belong to the number: 40250 stays, while 0.900 becomes 0.9.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}
