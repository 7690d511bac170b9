/*
 * Reads logs and JSON reports into one pool of starts, prints their summaries and writes the
 * reports the options name. Main settles the command line first, then catches signals, opens the
 * outputs, reads the inputs and writes last, so a bad option is refused before a log is read. Once
 * the inputs are read, a stop signal outranks a failure in the exit status, and a failure outranks
 * a broken limit.
 */
#include "tools/ttff/SummarizeCommand.h"

#include "tools/cli/OptionTable.h"
#include "tools/ttff/CampaignLimits.h"
#include "tools/ttff/HtmlReport.h"
#include "tools/ttff/ReportOutputs.h"
#include "tools/ttff/StopSignals.h"
#include "tools/ttff/SummaryInputs.h"
#include "tools/ttff/TtffConsole.h"
#include "tools/ttff/TtffPlot.h"
#include "tools/ttff/TtffProgram.h"

#include <cstdio>

namespace {

const OptionTable& Options() {
    static const OptionTable table({
        {"json", "FILE", "the starts and the summaries as JSON"},
        {"svg", "FILE", "TTFF per start and their distribution, as an SVG plot"},
        {"html", "FILE", "the logs, their summaries and the plot as one page"},
        {"max-p95", "S", "exit status 3 when the 95th percentile TTFF is above S seconds"},
        {"max-timeouts", "N", "exit status 3 when more than N starts time out"},
        {"help", "", "this text", 'h'},
    });
    return table;
}

// The JSON, the plot and the page of every file read; false when one could not be written.
bool WriteReports(ReportOutputs& reports, const OptionTable::Values& values,
                  const CampaignHeader& header, const SummaryInputs& inputs,
                  const CampaignSummary& overall) {
    const std::vector<StartRecord>& all = inputs.Starts();
    // The plot numbers the starts through all files, in the order given.
    std::vector<StartRecord> numbered = all;
    // Numbers restart in each file, so the copy is numbered afresh for the plot: files of 3 and 2
    // starts become 1 to 5. The JSON and the page get the untouched starts.
    for (size_t i = 0; i < numbered.size(); ++i)
        numbered[i].number = static_cast<int>(i + 1);
    // The logs keep neither a date nor a port; their times are whole seconds.
    const TtffPlot::Input plot{
        TtffPlot::Title(std::string("Fixora start-test logs"), header.mode, overall.n),
        std::move(numbered), overall, std::nullopt,
        TtffPlot::Subtitle(std::nullopt, std::nullopt, std::nullopt,
                           "TTFF in whole seconds as logged")};
    reports.AllowSignalsSoFar();
    bool written = reports.WriteJson([&](std::FILE* out) {
        CampaignReport::WriteJson(out, header, all, overall, &inputs.Files());
    });
    // The call stands left of &&, so the plot is still attempted after the JSON failed, and the
    // earlier failure is kept in the result. The page below is handled the same way.
    written = reports.WriteSvg([&] { return TtffPlot::Svg(plot); }) && written;
    written = reports.WriteHtml([&] {
        return HtmlReport::Campaign(HtmlReport::Made::Now("summarize", values), header, all,
                                    overall, &inputs.Files(), TtffPlot::Svg(plot));
    }) && written;
    return written;
}

} // namespace

std::string SummarizeCommand::Help() {
    return "usage: fixora-ttff summarize [OPTION...] FILE...\n"
           "Reads start-test logs of the Settings page (QYM_GPS_NAV_INIT_{HS,WS,CS,CM}_*.txt,\n"
           "lines \"NNN hh:mm:ss\") and prints the summary of each file and of all of them.\n"
           "The mode is taken from the file's name. A line that cannot be read is named and\n"
           "skipped. A log is a regular file of at most 64 MiB. A FILE.json is a report of\n"
           "run instead, read back: each receiver's starts count as one file.\n\n" +
           Options().HelpText() +
           "\nExit status: 0 done within the limits, 3 a limit broken, 1 a file that cannot\n"
           "be read or written, 2 a bad command line.\n";
}

int SummarizeCommand::Main(const std::vector<std::string>& args) {
    OptionTable::Values values;
    if (const auto status = TtffConsole::Parse(Options(), args, Help, values))
        return *status;
    std::string error;
    CampaignLimits limits;
    if (!CampaignLimits::Read(values, limits, error))
        return TtffConsole::Usage(error);
    if (values.Operands().empty())
        return TtffConsole::Usage("summarize wants one or more start-test logs");
    // Checked against the inputs while no output has been opened yet.
    if (const std::string clash = ReportOutputs::Clash(values, values.Operands()); !clash.empty())
        return TtffConsole::Usage(clash);
    // From here on a signal is only recorded and no longer ends the process, so the code below has
    // to look at Caught() itself.
    StopSignals::Catch();
    ReportOutputs reports;
    if (!reports.Open(values))
        return TtffProgram::kExitFailure;

    SummaryInputs inputs;
    // False means that at least one path failed; what the others gave is still in inputs and goes
    // on into the summary and the reports.
    const bool readable = inputs.Read(values.Operands(), StopSignals::Stop());
    CampaignHeader header;
    header.mode = inputs.Mode();
    // Taken over the pooled starts, not over the files' summaries, so a file of 10 starts weighs
    // five times as much as one of 2.
    const CampaignSummary overall = CampaignSummary::Of(inputs.Starts());
    // A single file's summary was already printed as it was read, and the total would only repeat
    // it. Two receivers in one JSON report count as two files here.
    if (inputs.Files().size() > 1)
        std::fputs(CampaignReport::SummaryText(
                       "all " + std::to_string(inputs.Files().size()) + " files", overall)
                       .c_str(),
                   stdout);
    std::fflush(stdout);
    if (StopSignals::Caught()) // the logs not all read: the reports already there stay
        return StopSignals::ExitStatus();
    const bool written = WriteReports(reports, values, header, inputs, overall);
    // Asked again because a signal may have come during the writing: SIGTERM, 15, then gives 143
    // even when a report failed.
    if (StopSignals::Caught())
        return StopSignals::ExitStatus();
    // An unreadable input fails the command only now, after the reports on the readable ones are
    // out, and before the limits are judged on an incomplete set of starts.
    if (!readable || !written)
        return TtffProgram::kExitFailure;
    return limits.Within(overall) ? TtffProgram::kExitOk : TtffProgram::kExitLimits;
}
