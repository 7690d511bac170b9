#pragma once
// A number as reports and values write it: rounded to at most a number of decimals, without
// trailing zeros or a "-0" (40250, 0.9, -121.97), with a point in every locale. One reading
// for fixora-ttff's reports and fixora-decode's values, so the two never round apart.
#include <string>

class DecimalText {
public:
    static std::string Of(double value, int decimals);
};
