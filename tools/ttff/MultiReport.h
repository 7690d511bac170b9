#pragma once
// A campaign over several receivers in its report forms: the JSON document (one "receivers"
// entry per port, each with its own starts and summary as a one-receiver report has them, a
// "comparison" table of all of them, and the spread of each start's commands), the CSV (the
// one-receiver columns after a "port" column) and the summary for people (a block per
// receiver, then the comparison).
#include "tools/ttff/MultiCampaign.h"

#include <cstdio>
#include <string>
#include <vector>

class MultiReport {
public:
    static std::string CsvHeader();
    static std::string CsvRow(const std::string& port, const StartRecord& start);
    // header holds what all receivers share: the mode, the talkers, the checksums, the end.
    static bool WriteJson(std::FILE* out, const CampaignHeader& header,
                          const std::vector<MultiCampaign::Receiver>& receivers,
                          const std::vector<MultiCampaign::Spread>& spreads);
    // A block per receiver (its summary and notes), then the comparison and the spread.
    static std::string SummaryText(const std::vector<MultiCampaign::Receiver>& receivers,
                                   const std::vector<MultiCampaign::Spread>& spreads);
    static std::string ComparisonText(const std::vector<MultiCampaign::Receiver>& receivers);
    // "commands sent within 42 µs of each other (median 12 µs, 10 starts)".
    static std::string SpreadText(const std::vector<MultiCampaign::Spread>& spreads);
    static std::optional<double> MaxSpreadUs(const std::vector<MultiCampaign::Spread>& spreads);
    static std::optional<double> MedianSpreadUs(const std::vector<MultiCampaign::Spread>& spreads);
};
