#pragma once
// The files summarize reads: the Settings page's start-test logs, and run's JSON reports read
// back, each receiver's starts as a log of its own. Each file's summary is printed as it is
// read; a file that cannot be read is named on standard error and left out, and so is each
// line of a log that does not read.
#include "tools/ttff/CampaignReport.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class SummaryInputs {
public:
    // Reads the paths in turn, until a stop signal; false when one could not be read.
    bool Read(const std::vector<std::string>& paths, const std::atomic<int>& stop);

    const std::vector<LogReport>& Files() const { return m_files; }
    // Every file's starts, in the order read.
    const std::vector<StartRecord>& Starts() const { return m_starts; }
    // The mode of them all, when every file has the same one.
    std::optional<std::string> Mode() const;

private:
    bool ReadReport(const std::string& path);
    bool ReadLog(const std::string& path);
    void Add(LogReport file, const std::string& label);

    std::vector<LogReport> m_files;
    std::vector<StartRecord> m_starts;
};
