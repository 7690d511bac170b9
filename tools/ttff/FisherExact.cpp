#include "tools/ttff/FisherExact.h"

#include <algorithm>
#include <cmath>

namespace {

double LogChoose(long long n, long long k) {
    return std::lgamma(static_cast<double>(n + 1)) - std::lgamma(static_cast<double>(k + 1)) -
           std::lgamma(static_cast<double>(n - k + 1));
}

} // namespace

double FisherExact::TwoSidedP(long long a, long long b, long long c, long long d) {
    const long long row1 = a + b, row2 = c + d, col1 = a + c, n = a + b + c + d;
    if (row1 == 0 || row2 == 0 || col1 == 0 || col1 == n)
        return 1.0; // one margin is empty: every table is the observed one
    // The hypergeometric probability of x outcomes in the first row.
    const double logTotal = LogChoose(n, col1);
    const auto logP = [&](long long x) {
        return LogChoose(row1, x) + LogChoose(row2, col1 - x) - logTotal;
    };
    const double observed = logP(a);
    const double tolerance = std::log1p(1e-7);
    double p = 0;
    for (long long x = std::max(0LL, col1 - row2); x <= std::min(row1, col1); ++x) {
        const double lp = logP(x);
        if (lp <= observed + tolerance)
            p += std::exp(lp);
    }
    return std::min(p, 1.0);
}
