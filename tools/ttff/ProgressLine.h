#pragma once
// The campaign's line on standard error: "cold 7/50  waiting 23.4 s  (last 41.2 s, median
// 40.8 s, 1 timeout)" while a start waits, redrawn in place on a terminal; elsewhere (a log, a
// CI job) one line per finished start: "cold 7/50  fix 41.2 s  (median 40.8 s, 1 timeout)".
// A start whose restart the receiver never showed ends "unconfirmed", and is counted apart.
#include "tools/ttff/StartRecord.h"

#include <optional>
#include <string>
#include <vector>

class ProgressLine {
public:
    // The line while start `number` has waited waitedS seconds, after the starts done.
    static std::string Waiting(RestartMode mode, int number, int count, double waitedS,
                               const std::vector<StartRecord>& done);
    // The line for the start just finished, the last of done.
    static std::string Finished(int count, const std::vector<StartRecord>& done);

private:
    static std::string Tally(const std::vector<StartRecord>& done, bool withLast);
};
