// fixora-ttff run --port PORT --mode MODE [...]
// fixora-ttff summarize FILE...
//
// Start-test campaigns without a window: restarts a receiver over and over, measures each time
// to first fix with the Settings page's own rule, and reports the starts and their statistics
// as text, CSV, JSON and an SVG plot. `summarize` gives the same summary for the logs that the
// Settings page's repeated test writes.
#include "platform/ProgramName.h"
#include "tools/ttff/TtffProgram.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    ProgramName::Set("fixora-ttff");
    std::vector<std::string> args(argv + 1, argv + argc);
    return TtffProgram::Main(args);
}
