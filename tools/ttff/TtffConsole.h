#pragma once
// What fixora-ttff says on its standard streams besides its summaries: a bad command line with
// the way to its help, a complaint, and a text asked for (a help, the version).
#include "tools/cli/OptionTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TtffConsole {
public:
    static constexpr const char* kProgram = "fixora-ttff";

    // "fixora-ttff: message" and "(fixora-ttff [command] --help for help)" on standard error;
    // the exit status of a bad command line.
    static int Usage(const std::string& message, std::string_view command = {});
    // "fixora-ttff: message" on standard error.
    static void Complain(const std::string& message);
    // Reads a command's arguments by its table into values. The exit status when that is all
    // there is to do (a bad command line said, or --help printed), else empty.
    static std::optional<int> Parse(const OptionTable& table, const std::vector<std::string>& args,
                                    std::string (*help)(), OptionTable::Values& values,
                                    std::string_view command = {});
    // The text on standard output: a text that did not reach its reader (a full disk, a
    // closed pipe) is no success.
    static int Print(const std::string& text);
};
