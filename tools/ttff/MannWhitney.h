#pragma once
// The two-sided Mann-Whitney U test of two samples (are the TTFFs of one campaign shifted
// against the other's?), computed as the common statistics packages do so that a lab can
// check a verdict with its own tools: U of the first sample from mid-ranks; the exact null
// distribution when the smaller sample has at most kExactMax values and no value is tied,
// otherwise the normal approximation with the tie correction and a continuity correction of
// one half.
#include <optional>
#include <vector>

class MannWhitney {
public:
    struct Result {
        double u1 = 0; // U of the first sample: how many pairs (x, y) have x > y, ties half
        double pValue = 1;
        bool exact = false;
    };

    // Empty when either sample is empty.
    static std::optional<Result> Test(const std::vector<double>& x, const std::vector<double>& y);

    static constexpr size_t kExactMax = 8;
};
