/*
 * Writes the program's messages and hands back the exit status that goes with them, so a caller
 * can return it directly.
 */
#include "tools/ttff/TtffConsole.h"

#include "tools/ttff/TtffProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int TtffConsole::Usage(const std::string& message, std::string_view command) {
    // Carries its own trailing space: "run" gives "fixora-ttff run --help", and no command leaves
    // no double space.
    const std::string help = command.empty() ? std::string() : std::string(command) + " ";
    std::fprintf(stderr, "%s: %s\n(%s %s--help for help)\n", kProgram, message.c_str(), kProgram,
                 help.c_str());
    return TtffProgram::kExitUsage;
}

void TtffConsole::Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

std::optional<int> TtffConsole::Parse(const OptionTable& table,
                                      const std::vector<std::string>& args, std::string (*help)(),
                                      OptionTable::Values& values, std::string_view command) {
    std::string error;
    // Comes before the look at help, so arguments the table refuses are a usage error even with
    // --help among them.
    if (!table.Parse(args, values, error))
        return Usage(error, command);
    if (values.Has("help"))
        return Print(help());
    return std::nullopt;
}

int TtffConsole::Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
        return TtffProgram::kExitFailure;
    }
    return TtffProgram::kExitOk;
}
