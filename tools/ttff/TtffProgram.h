#pragma once
// The command lines of fixora-ttff: "run" (a campaign on a serial port), "summarize"
// (start-test logs) and "compare" (two campaigns), each with its options declared once in a
// table that also gives its --help. Exit statuses: 0 done within the limits, 3 a limit broken,
// 1 a runtime failure, 2 a bad command line, 128 + the signal's number after SIGINT or SIGTERM
// (130 for Ctrl-C).
#include <string>
#include <vector>

class TtffProgram {
public:
    static int Main(const std::vector<std::string>& args);

    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitLimits = 3;
};
