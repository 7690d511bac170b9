/*
 * Chooses the subcommand from the first argument and hands the remaining arguments to it,
 * returning its result as the program's own. Help and version are answered here, and anything else
 * ends in a usage message.
 */
#include "tools/ttff/TtffProgram.h"

#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/CompareCommand.h"
#include "tools/ttff/RunCommand.h"
#include "tools/ttff/SummarizeCommand.h"
#include "tools/ttff/TtffConsole.h"

namespace {

const char kOverview[] =
    "usage: fixora-ttff run --port PORT --mode MODE [OPTION...]\n"
    "       fixora-ttff summarize [OPTION...] FILE...\n"
    "       fixora-ttff compare [OPTION...] BASE.json NEW.json\n"
    "Start-test campaigns: restarts a GPS receiver COUNT times and measures each time to first\n"
    "fix (run), summarises the Settings page's start-test logs (summarize), or tells whether\n"
    "one campaign is slower than another (compare).\n"
    "fixora-ttff run --help, summarize --help and compare --help give the options.\n"
    "  --help, -h      this text\n"
    "  --version, -V   the version\n";

} // namespace

int TtffProgram::Main(const std::vector<std::string>& args) {
    // This test must come first, because args[0] and begin() + 1 below need at least one element.
    if (args.empty())
        return TtffConsole::Usage("say run, summarize or compare");
    const std::string& command = args[0];
    // The subcommand's name is dropped, so each command sees just its own options and files.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "run")
        return RunCommand::Main(rest);
    if (command == "summarize")
        return SummarizeCommand::Main(rest);
    if (command == "compare")
        return CompareCommand::Main(rest);
    // Matched in first place alone: in "run --help" the word run wins and --help goes on to
    // RunCommand.
    if (command == "--help" || command == "-h" || command == "help")
        return TtffConsole::Print(kOverview);
    if (command == "--version" || command == "-V")
        return TtffConsole::Print(std::string(TtffConsole::kProgram) + " " +
                                  CampaignReport::Version() + "\n");
    return TtffConsole::Usage("unknown command " + command + " (run, summarize or compare)");
}
