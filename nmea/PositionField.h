#pragma once
// A latitude or longitude field ("ddmm.mmmm", "dddmm.mmmm") and its hemisphere, read as
// signed degrees (north and east positive). A field that cannot be a position (a character
// other than digits and one point, a sign or an exponent, minutes of 60 or more, beyond 90° of
// latitude or 180° of longitude) gives no value: it was damaged, and a position made of it
// would be a wrong one shown as right. An empty field, as a sentence without a fix has, gives
// none either.
#include <optional>
#include <string_view>

class PositionField {
public:
    enum class Axis { Latitude, Longitude };

    static std::optional<double> Degrees(std::string_view value, std::string_view hemisphere,
                                         Axis axis);
    // Whether the field holds a position that can be true (an empty one cannot).
    static bool Valid(std::string_view value, Axis axis) {
        return Degrees(value, {}, axis).has_value();
    }
};
