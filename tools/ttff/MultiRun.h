#pragma once
// fixora-ttff run with several --port: the receivers restarted together (MultiCampaign), a
// line per finished start, and reports that hold one entry per receiver and the comparison
// of them all.
#include "tools/cli/OptionTable.h"

struct RunRequest;

class MultiRun {
public:
    // The exit status, as run's.
    static int Main(const OptionTable::Values& values, const RunRequest& request);
};
