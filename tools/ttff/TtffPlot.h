#pragma once
// The campaign as a picture, in plain SVG: on the left the TTFF of each start in order
// (timeouts, failures and unconfirmed starts marked along the top), on the right the empirical
// distribution of the TTFFs, with the median and the 95th percentile marked on both. Axes in
// seconds. Measured against a known position, a third panel below shows the first fixes round
// it in metres east and north, with the circles of CEP50 and CEP95. Made to be read in a browser
// and pasted into a report: fixed size, system fonts, no script.
#include "tools/ttff/CampaignSummary.h"
#include "tools/ttff/StartRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TtffPlot {
public:
    struct Input {
        std::string title; // the receiver's version text, the mode and n
        std::vector<StartRecord> starts;
        CampaignSummary summary;
        std::optional<double> timeoutS; // drawn as the top of the scale when given
        // Under the title: when, where and on what time base the starts were measured.
        std::string subtitle;
    };

    static std::string Svg(const Input& input);
    // "QYM-FIX-SIM-1.0 · cold start · n = 20", or "receiver unknown" without a version text.
    static std::string Title(const std::optional<std::string>& versionText,
                             const std::optional<std::string>& mode, int n);

    // "2026-12-24 10:00 UTC · /dev/ttyUSB0 · QYM-FIX-SIM-1.0 · TTFF in wall-clock seconds",
    // each part left out where it is not known.
    static std::string Subtitle(std::optional<int64_t> utcMs,
                                const std::optional<std::string>& port,
                                const std::optional<std::string>& versionText,
                                const std::string& timeScale);

    // Two campaigns' distributions in one panel, for compare: each the share of its starts
    // fixed by each time, its median marked.
    struct Campaign {
        std::string label; // "BASE (file)"
        std::vector<double> ttffMs;
        int starts = 0;
        std::optional<double> medianMs;
    };
    static std::string CompareSvg(const std::string& title, const Campaign& base,
                                  const Campaign& now);

    // Several receivers of one campaign: on the left each start's TTFF, a dot in the
    // receiver's colour, side by side within the start (no TTFF marked along the top, as in
    // Svg); on the right one distribution per receiver.
    struct Receiver {
        std::string label; // its port and family
        std::vector<StartRecord> starts;
    };
    static std::string ReceiversSvg(const std::string& title,
                                    const std::vector<Receiver>& receivers,
                                    std::optional<double> timeoutS);

    static constexpr int kWidth = 960;
    static constexpr int kHeight = 440;
    // With the panel of the fixes round the truth.
    static constexpr int kAccuracyHeight = 860;
};
