#pragma once
// fixora-ttff compare BASE.json NEW.json: whether NEW's campaign is slower than BASE's, with
// the statistics to back it, printed and optionally written as JSON and as an SVG plot. Exit
// status 3 only when NEW is slower than an allowed slowdown with the whole confidence
// interval above it, so that noise never fails a build.
#include <string>
#include <vector>

class CompareCommand {
public:
    static int Main(const std::vector<std::string>& args);
    static std::string Help();
};
