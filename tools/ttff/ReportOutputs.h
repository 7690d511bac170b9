#pragma once
// The report files a command line names (--csv, --json, --svg, --html), each written as
// ReportFile writes: what was there stays until a whole report takes its place, and a signal
// caught while a write waits on its reader gives the write up.
#include "tools/cli/OptionTable.h"
#include "tools/ttff/ReportFile.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class ReportOutputs {
public:
    ReportOutputs();

    // The message for a command line that names one file twice among its outputs, or an
    // output that is also an input; empty when there is none.
    static std::string Clash(const OptionTable::Values& values,
                             const std::vector<std::string>& inputs);

    // Opens each file the command line names, in turn; false, with the reason on standard
    // error, at the first that cannot be opened.
    bool Open(const OptionTable::Values& values);
    bool AnyOpen() const;

    // The signals caught so far (the one that ended the campaign) are no reason to give the
    // writes that follow up; a later one is.
    void AllowSignalsSoFar();
    // Each writes its file when it is open and finishes it; false when it could not be
    // written. The JSON's writer is handed the file's stream.
    bool WriteJson(const std::function<void(std::FILE*)>& write);
    bool WriteSvg(const std::function<std::string()>& plot);
    bool WriteHtml(const std::function<std::string()>& page);

    ReportFile csv, json, svg, html;
};
