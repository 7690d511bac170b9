#pragma once
// Fisher's exact test of a 2x2 table, two-sided: are timeouts (or failures, or unconfirmed
// starts) more frequent in one campaign than in the other? Exact, so that a handful of
// timeouts in a few dozen starts is judged right where an approximation would not be. The
// p-value sums the probabilities of every table with the same margins that is no more likely
// than the one observed (with a relative tolerance of 1e-7 for rounding), as the common
// statistics packages do.
class FisherExact {
public:
    // The table: a of the first campaign's starts had the outcome and b had not; c and d the
    // same for the second.
    static double TwoSidedP(long long a, long long b, long long c, long long d);
};
