#pragma once
// fixora-ttff run: restarts a receiver COUNT times and measures each time to first fix,
// printing a summary and writing the reports the command line names. Several --port run the
// receivers together (MultiRun).
#include <string>
#include <vector>

class RunCommand {
public:
    static int Main(const std::vector<std::string>& args);
    static std::string Help();
};
