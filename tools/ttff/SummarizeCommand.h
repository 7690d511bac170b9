#pragma once
// fixora-ttff summarize FILE...: the summaries of start-test logs (and of run's JSON reports
// read back), each file's and all of them together, printed and written as the reports the
// command line names.
#include <string>
#include <vector>

class SummarizeCommand {
public:
    static int Main(const std::vector<std::string>& args);
    static std::string Help();
};
