#include "tools/ttff/MannWhitney.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Ranked {
    double rankSumX = 0;
    double tieTerm = 0; // the sum of t^3 - t over groups of t tied values
};

Ranked Rank(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<std::pair<double, bool>> all; // value, from x
    all.reserve(x.size() + y.size());
    for (double v : x)
        all.emplace_back(v, true);
    for (double v : y)
        all.emplace_back(v, false);
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Ranked r;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j].first == all[i].first)
            ++j;
        const double midRank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
        for (size_t k = i; k < j; ++k)
            if (all[k].second)
                r.rankSumX += midRank;
        const double t = static_cast<double>(j - i);
        r.tieTerm += t * t * t - t;
        i = j;
    }
    return r;
}

// P(U >= u) under the null hypothesis for samples of m and n values. The largest of the
// m + n values is one of the m with probability m / (m + n), and then it adds n to U; so
// P(u; m, n) = m/(m+n) P(u - n; m-1, n) + n/(m+n) P(u; m, n-1), built up n by n. Kept as
// probabilities, which stay exact enough where counts of arrangements would overflow.
double ExactUpperTail(size_t m, size_t n, double u) {
    if (m > n)
        std::swap(m, n);
    // p[k] is the distribution of U for k and the current n: U from 0 to k * n.
    std::vector<std::vector<double>> p(m + 1);
    for (auto& dist : p)
        dist = {1.0}; // n = 0: U is 0
    for (size_t j = 1; j <= n; ++j) {
        std::vector<std::vector<double>> next(m + 1);
        next[0] = {1.0};
        for (size_t k = 1; k <= m; ++k) {
            const double share = static_cast<double>(k) / static_cast<double>(k + j);
            next[k].assign(k * j + 1, 0.0);
            for (size_t v = 0; v < next[k - 1].size(); ++v)
                next[k][v + j] += share * next[k - 1][v];
            for (size_t v = 0; v < p[k].size(); ++v)
                next[k][v] += (1 - share) * p[k][v];
        }
        p = std::move(next);
    }
    double tail = 0;
    for (size_t v = 0; v < p[m].size(); ++v)
        if (static_cast<double>(v) >= u)
            tail += p[m][v];
    return tail;
}

} // namespace

std::optional<MannWhitney::Result> MannWhitney::Test(const std::vector<double>& x,
                                                     const std::vector<double>& y) {
    if (x.empty() || y.empty())
        return std::nullopt;
    const auto n1 = static_cast<double>(x.size());
    const auto n2 = static_cast<double>(y.size());
    const Ranked ranked = Rank(x, y);
    Result r;
    r.u1 = ranked.rankSumX - n1 * (n1 + 1) / 2;
    // Two-sided: the larger of the two U's, from either tail.
    const double u = std::max(r.u1, n1 * n2 - r.u1);
    const bool ties = ranked.tieTerm > 0;
    if (!ties && std::min(x.size(), y.size()) <= kExactMax) {
        r.exact = true;
        r.pValue = 2 * ExactUpperTail(x.size(), y.size(), u);
    } else {
        const double n = n1 + n2;
        const double mean = n1 * n2 / 2;
        const double variance = n1 * n2 / 12 * ((n + 1) - ranked.tieTerm / (n * (n - 1)));
        if (variance <= 0) {
            r.pValue = 1; // every value the same: nothing tells the samples apart
        } else {
            const double z = (u - mean - 0.5) / std::sqrt(variance);
            r.pValue = std::erfc(z / std::sqrt(2.0)); // twice the upper tail of the normal
        }
    }
    r.pValue = std::clamp(r.pValue, 0.0, 1.0);
    return r;
}
