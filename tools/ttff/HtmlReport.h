#pragma once
// A campaign, or a comparison of two, as one HTML page to hand on: the header (when, where,
// which receiver, the options), the summary tables, the plot and the starts. The page stands
// alone: its style is inline, the plot is the tool's own SVG inside it, it needs no script and
// its policy forbids loading anything, so it reads the same offline, archived or mailed. It
// prints on A4: the plot scales to the page's width and the tables wrap instead of running
// off the edge.
//
// Every text from outside (the receiver's version text, file names, the options) is escaped,
// and bytes that are no UTF-8 are replaced, so a receiver cannot put markup into the page.
#include "tools/cli/OptionTable.h"
#include "tools/ttff/CampaignComparison.h"
#include "tools/ttff/CampaignReport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HtmlReport {
public:
    // How and where the report was made, for the page's header.
    struct Made {
        std::string command;                                      // "run", "summarize" or "compare"
        std::vector<std::pair<std::string, std::string>> options; // as given, in order
        std::vector<std::string> operands;                        // the files read
        int64_t utcMs = 0;
        std::string host;

        // The command line given, the present time and this machine's name.
        static Made Now(std::string command, const OptionTable::Values& values);
    };

    // run (files empty) or summarize (one entry per log); svg is TtffPlot::Svg's plot.
    static std::string Campaign(const Made& made, const CampaignHeader& header,
                                const std::vector<StartRecord>& starts,
                                const CampaignSummary& summary, const std::vector<LogReport>* files,
                                const std::string& svg);
    // svg is TtffPlot::CompareSvg's plot.
    static std::string Comparison(const Made& made, const CampaignComparison::Result& result,
                                  const std::string& svg);

    // The text as HTML content or attribute value: & < > " ' escaped, after ValidUtf8.
    static std::string Escaped(std::string_view text);
    // The text with every byte that does not begin a well-formed UTF-8 sequence, and every
    // control character but tab and line feed, replaced by U+FFFD.
    static std::string ValidUtf8(std::string_view text);
};
