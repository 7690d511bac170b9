#pragma once
// Two campaigns of the same mode side by side (BASE, the reference, and NEW): is NEW's TTFF
// slower, faster, or not distinguishable from BASE's? The verdict comes from the bootstrap
// interval of the change in the median, so that noise (an interval that holds zero) is never
// called a change; the Mann-Whitney test and Fisher's exact tests of the timeouts, failures
// and unconfirmed starts are reported beside it.
#include "tools/ttff/BootstrapInterval.h"
#include "tools/ttff/MannWhitney.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CampaignComparison {
public:
    // One campaign as its JSON report (of run or summarize) gives it.
    struct Side {
        std::string path;
        std::optional<std::string> mode;
        int starts = 0;
        int fixes = 0;
        int timeouts = 0;
        int failures = 0;
        int unconfirmed = 0;
        std::vector<double> ttffMs; // of the fixes, in the order of the starts
        std::optional<double> medianMs;
        std::optional<double> p95Ms;
        // The receiver as the report names it, for a reader of the comparison.
        std::optional<std::string> port, protocol, versionText;
    };
    enum class Verdict { Slower, Faster, NotDistinguishable };
    struct Result {
        Side base;
        Side now;
        std::optional<BootstrapInterval::Result> change; // NEW minus BASE, in ms
        std::optional<MannWhitney::Result> rankTest;
        double timeoutsP = 1;
        double failuresP = 1;
        double unconfirmedP = 1;
        Verdict verdict = Verdict::NotDistinguishable;
    };

    // Reads a report; false with a message naming the file when it is no campaign report.
    // A report of several receivers gives the one on port (which it must then name).
    static bool Load(const std::string& path, Side& side, std::string& error,
                     const std::optional<std::string>& port = std::nullopt);
    static Result Compare(Side base, Side now);

    // "NEW is slower than BASE: median +2.31 s (95 % CI +1.02 to +3.60 s), ..." and the table.
    static std::string Text(const Result& result);
    static bool WriteJson(std::FILE* out, const Result& result);
    static const char* VerdictName(Verdict verdict);
    // "+2.31 s", and a p-value as the table gives it: "0.4915", "3.9e-05".
    static std::string SignedSecondsText(double ms);
    static std::string ProbabilityText(double p);

    // A report's whole text; false, with a message naming the file, when it is no regular
    // file, is too large or cannot be read.
    static bool ReadReport(const std::string& path, std::string& text, std::string& error);

    // Reports are read whole; a larger file is no report of ours.
    static constexpr long long kMaxReportBytes = 64LL << 20;
};
