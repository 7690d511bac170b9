#pragma once
// The starts of a fixora-ttff JSON report read back, for summarize: one campaign for a report
// of one receiver, one for each receiver of a report of several.
#include "tools/ttff/StartRecord.h"

#include <optional>
#include <string>
#include <vector>

class ReportStarts {
public:
    struct Campaign {
        std::optional<std::string> port;
        std::optional<std::string> mode;
        std::vector<StartRecord> starts;
    };

    // False, with a message naming the file, when it is no campaign report of ours.
    static bool Load(const std::string& path, std::vector<Campaign>& campaigns, std::string& error);
};
