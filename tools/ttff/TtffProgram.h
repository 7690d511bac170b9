#pragma once
// The command lines of fixora-ttff: "run" (a campaign on a serial port) and "summarize"
// (start-test logs), each option declared once in a table that also gives --help. Exit
// statuses: 0 done within the limits, 3 a limit broken, 1 a runtime failure, 2 a bad command
// line, 128 + the signal's number after SIGINT or SIGTERM (130 for Ctrl-C).
#include <string>
#include <vector>

class TtffProgram {
public:
    static int Main(const std::vector<std::string>& args);
    // The --help texts, for the manual page's check.
    static std::string RunHelp();
    static std::string SummarizeHelp();

    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitLimits = 3;

private:
    static int Run(const std::vector<std::string>& args);
    static int Summarize(const std::vector<std::string>& args);
};
