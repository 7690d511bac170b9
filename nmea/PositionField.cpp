#include "nmea/PositionField.h"

#include <charconv>

namespace {

constexpr double kMinutesPerDegree = 60.0;
constexpr double kMaxLatitude = 90.0;
constexpr double kMaxLongitude = 180.0;
// The two digits before the point are whole minutes; the rest before them are degrees.
constexpr size_t kMinuteDigits = 2;

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one point, nothing else (no sign, no exponent, no space), read as the
// nearest double; an empty text is 0.
std::optional<double> PlainDecimal(std::string_view text) {
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point)
            point = true;
        else if (!Digit(c))
            return std::nullopt;
    }
    if (text.empty())
        return 0.0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> PositionField::Degrees(std::string_view value, std::string_view hemisphere,
                                             Axis axis) {
    if (value.empty())
        return std::nullopt;
    const size_t dot = value.find('.');
    const size_t integerDigits = dot == std::string_view::npos ? value.size() : dot;
    if (integerDigits < kMinuteDigits)
        return std::nullopt;
    const std::optional<double> degrees =
        PlainDecimal(value.substr(0, integerDigits - kMinuteDigits));
    const std::optional<double> minutes = PlainDecimal(value.substr(integerDigits - kMinuteDigits));
    if (!degrees || !minutes || *minutes >= kMinutesPerDegree)
        return std::nullopt;
    const double result = *degrees + *minutes / kMinutesPerDegree;
    if (result > (axis == Axis::Latitude ? kMaxLatitude : kMaxLongitude))
        return std::nullopt;
    const char negative = axis == Axis::Latitude ? 'S' : 'W';
    return !hemisphere.empty() && hemisphere[0] == negative ? -result : result;
}
