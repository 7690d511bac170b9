#pragma once
// --seconds=N, an option of the benchmarks that time one long run: takes it out of the
// arguments (into seconds, at least 1) and leaves the rest for Google Benchmark.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

inline std::vector<char*> TakeSecondsOption(int argc, char** argv, int& seconds) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(1, std::atoi(argv[i] + 10));
        else
            args.push_back(argv[i]);
    }
    return args;
}
