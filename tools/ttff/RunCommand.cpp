/*
 * Carries out the run command, from the command line to the exit status. Main reads and checks the
 * options, then hands several ports to MultiRun and a single one to RunOne. RunOne opens the
 * reports before the port, so that a file that cannot be written is found before the receiver is
 * restarted. It then runs the campaign with one CSV row per start, and the finished starts feed
 * the summary, the other reports and the limits. A write failure does not stop the campaign; it is
 * carried along in a flag that ExitStatus weighs at the end.
 */
#include "tools/ttff/RunCommand.h"

#include "tools/cli/OptionTable.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/HtmlReport.h"
#include "tools/ttff/MultiRun.h"
#include "tools/ttff/OtherReaders.h"
#include "tools/ttff/ReportOutputs.h"
#include "tools/ttff/RunRequest.h"
#include "tools/ttff/StopSignals.h"
#include "tools/ttff/TtffConsole.h"
#include "tools/ttff/TtffPlot.h"
#include "tools/ttff/TtffProgram.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Built at the first call and kept, so that parsing and the help text use the same table. The
// defaults and ranges here are only words for the reader: a changed default has to be changed in
// this text too.
const OptionTable& Options() {
    static const OptionTable table({
        {"port", "PORT",
         "COM0: to COM14: (by the port map), a device path or tcp://HOST:PORT;\n"
         "required. Given up to 8 times, the receivers are restarted together; each\n"
         "may add ,protocol=NAME and ,baud=BAUD for its own family and speed"},
        {"baud", "BAUD", "line speed, 4800 to 115200 (default 57600)"},
        {"protocol", "NAME",
         "psrf, pmtk, ubx, pair or auto (default: the settings' protocol,\n"
         "psrf unless set)"},
        {"talkers", "WHICH",
         "GP: only $GPGGA is read; any: every talker's GGA; auto: GP while the\n"
         "receiver sends GP fix sentences, else any (default: the settings' talkers,\n"
         "auto unless set)"},
        {"checksums", "HOW",
         "verify: a sentence with a wrong checksum is not read; ignore: it is\n"
         "read as sent (default: the settings' checksums, verify unless set)"},
        {"mode", "MODE", "hot, warm, cold or clear; required"},
        {"count", "N", "number of starts (default 10)"},
        {"timeout", "S",
         "a start without a fix within S seconds is a timeout\n"
         "(default 300, at most 86400)"},
        {"min-ttff", "S",
         "a fix sooner than S seconds after the command does not count\n"
         "(default 1, as on the Settings page; at most 86400)"},
        {"settle", "S",
         "seconds between a start's end and the next command\n"
         "(default 0, at most 86400)"},
        {"assume-restart", "",
         "count a fix without evidence that the receiver restarted (for a\n"
         "receiver that keeps its fix through a hot start and acknowledges nothing)"},
        {"truth", "LAT,LON[,ALT]",
         "the receiver's known position, decimal degrees (and metres above\n"
         "mean sea level, as the GGA's height): each first fix's error is measured"},
        {"accuracy", "M",
         "with --truth: each start's time to accuracy, until its fixes are within\n"
         "M metres of the truth and stay so for --hold (read on after the fix,\n"
         "within --timeout)"},
        {"hold", "S", "seconds the fixes must stay within --accuracy (default 5)"},
        {"wait-port", "S",
         "wait up to S seconds for a port that is not there yet\n"
         "(default 5, at most 86400)"},
        {"csv", "FILE", "one row per start, written as each start ends"},
        {"json", "FILE", "the starts and the summary as JSON"},
        {"svg", "FILE", "TTFF per start and their distribution, as an SVG plot"},
        {"html", "FILE", "the whole campaign as one page to read, print or hand on"},
        {"max-p95", "S", "exit status 3 when the 95th percentile TTFF is above S seconds"},
        {"max-timeouts", "N", "exit status 3 when more than N starts time out"},
        {"max-unconfirmed", "N",
         "exit status 3 when more than N starts show no restart (default 0)"},
        {"retries", "N",
         "a port that hangs up is opened again once a second, up to N times\n"
         "(default 30); the start under way counts as failed"},
        {"allow-other-readers", "",
         "another program with the port open is a warning only, not exit\n"
         "status 3"},
        {"quiet", "", "no progress line on standard error"},
        {"help", "", "this text", 'h'},
    });
    return table;
}

// The reports' account of the campaign: how it read, chose its family and ended, and who
// else had the port.
CampaignHeader Describe(const RunRequest& request, const StartCampaign& campaign,
                        const std::optional<AccuracyTracker>& accuracy,
                        const std::string& protocolSource, StartCampaign::End end,
                        const OtherReaders& readers, CampaignSummary& summary) {
    CampaignHeader header;
    // The campaign and the accuracy tracker are handed the summary as well as the header, so the
    // summary is ready to be printed, written or held against the limits only after this call.
    campaign.Describe(header, summary);
    if (accuracy)
        accuracy->Describe(header, summary);
    const std::vector<StartRecord>& starts = campaign.Starts();
    header.protocolSource = protocolSource;
    header.port = request.ports.front().port;
    header.baud = request.baud;
    // With auto the request's name says only "auto", so the family is taken from the first start.
    // Without a start the request's name is all there is.
    header.protocol =
        starts.empty() ? std::string(request.protocol.Name()) : *starts.front().protocol;
    header.versionText = campaign.VersionText();
    header.mode = std::string(ReceiverFamily::RestartModeName(request.settings.mode));
    header.ended = StartCampaign::EndName(end);
    header.warnings = readers.Warnings();
    return header;
}

void PrintSummary(const CampaignHeader& header, const CampaignSummary& summary) {
    // The mode is read without a check, because Describe sets it on every header.
    std::fputs((CampaignReport::SummaryText(*header.mode, summary) +
                CampaignReport::NotesText(header, summary))
                   .c_str(),
               stdout);
    for (const std::string& warning : header.warnings)
        std::printf("warning: %s\n", warning.c_str());
    // Flushed before the reports are written, since a write there may wait up to 10 s for its
    // reader and the summary should not wait with it.
    std::fflush(stdout);
}

// The CSV finished, the JSON, the plot and the page; false when one could not be written.
// Nothing measured has nothing to put in the place of reports already there.
bool WriteReports(ReportOutputs& reports, const OptionTable::Values& values,
                  const CampaignHeader& header, const std::vector<StartRecord>& starts,
                  const CampaignSummary& summary, double timeoutS) {
    // The reports are left unclosed on purpose: Close would rename an empty temporary file over
    // the old report, while the destructor removes it. The answer is true because no write failed;
    // how the campaign ended decides the exit status.
    if (starts.empty()) {
        if (reports.AnyOpen())
            TtffConsole::Complain(
                "no start ended: no report written, existing files are left as they were");
        return true;
    }
    bool written = reports.csv.Close();
    // The subtitle takes its time from the first start, which the check above guarantees.
    const TtffPlot::Input plot{
        TtffPlot::Title(header.versionText, header.mode, summary.n), starts, summary, timeoutS,
        TtffPlot::Subtitle(starts.front().sentUtcMs, header.port, header.versionText,
                           "TTFF in wall-clock seconds")};
    // A Ctrl-C that ended the campaign has raised the count above the one stored when the files
    // were opened, and without this call the writes below would give up at once. With 0 stored and
    // 1 caught, 1 becomes the allowed count; a second Ctrl-C makes it 2 and stops a write.
    reports.AllowSignalsSoFar();
    // written stands last here and below, so that each report is still tried after an earlier one
    // has failed.
    written = reports.WriteJson([&](std::FILE* out) {
        CampaignReport::WriteJson(out, header, starts, summary);
    }) && written;
    written = reports.WriteSvg([&] { return TtffPlot::Svg(plot); }) && written;
    written = reports.WriteHtml([&] {
        return HtmlReport::Campaign(HtmlReport::Made::Now("run", values), header, starts, summary,
                                    nullptr, TtffPlot::Svg(plot));
    }) && written;
    return written;
}

// The order of the checks is the order of precedence: a signal, then a lost port, then a failed
// write, and the limits only when none of these happened. A campaign that lost its port and also
// broke a limit therefore exits as a failure, not with the limits' status.
int ExitStatus(const RunRequest& request, const OptionTable::Values& values,
               const StartCampaign& campaign, StartCampaign::End end, bool written,
               const CampaignSummary& summary, const OtherReaders& readers) {
    // A signal while the reports were written ends the program as one during the campaign.
    if (end == StartCampaign::End::Interrupted || StopSignals::Caught()) {
        TtffConsole::Complain("stopped after " + std::to_string(campaign.Starts().size()) + " of " +
                              std::to_string(request.settings.count) + " starts");
        return StopSignals::ExitStatus();
    }
    if (end == StartCampaign::End::PortLost) {
        TtffConsole::Complain(campaign.Error());
        return TtffProgram::kExitFailure;
    }
    if (!written)
        return TtffProgram::kExitFailure;
    // Either reason alone is enough for the limits' status: a campaign within all its limits still
    // gets it when another reader was found, unless --allow-other-readers was given.
    const bool within = request.limits.Within(summary);
    // TTFFs measured on a shared line may be too long: they do not pass as good ones.
    const bool shared = readers.Found() && !values.Has("allow-other-readers");
    if (shared)
        TtffConsole::Complain("limit broken: another program had the port open during the "
                              "campaign (--allow-other-readers to accept it)");
    return within && !shared ? TtffProgram::kExitOk : TtffProgram::kExitLimits;
}

// One receiver's campaign, from its port's opening to the exit status.
int RunOne(const OptionTable::Values& values, const RunRequest& request) {
    std::string error;
    const std::string& port = request.ports.front().port;
    // Only the name is tested here, before any report is opened; whether the device is there is
    // found out by AwaitDevice below.
    if (TtffLink::DeviceFor(port, error).empty()) {
        // A port that names no device cannot be opened: a runtime failure, like a missing one.
        TtffConsole::Complain(error);
        return TtffProgram::kExitFailure;
    }
    // Caught before the reports open, so that no signal leaves their temporary files behind.
    StopSignals::Catch();
    // The early returns below need no clean-up of their own: the destructors remove the temporary
    // files, and regular files already there stay as they were.
    ReportOutputs reports;
    if (!reports.Open(values))
        return TtffProgram::kExitFailure;
    TtffLink link(port, request.baud, request.retries);
    // A signal can also end the wait or the opening. It is looked for first, so that the program
    // then exits with the signal's status and without an error message about the port.
    if (!link.AwaitDevice(request.waitPortS, StopSignals::Stop()) || !link.Open(error)) {
        if (StopSignals::Caught())
            return StopSignals::ExitStatus();
        TtffConsole::Complain(error);
        return TtffProgram::kExitFailure;
    }
    // Readers that took no lock are looked for before each start, and named in the reports.
    OtherReaders readers(link.Device());
    // A copy, since the request is const and the campaign needs two hooks added. Both point at
    // locals of this function, readers and accuracy, which are declared before the campaign so
    // that they outlive it.
    StartCampaign::Settings settings = request.settings;
    settings.beforeStart = [&readers](int start) { readers.Look(start); };
    std::optional<AccuracyTracker> accuracy;
    // emplace builds the tracker inside the optional and the campaign gets its address, so
    // accuracy must not be reset or assigned again while the campaign runs. Describe reads the
    // same tracker afterwards.
    if (request.accuracy)
        settings.accuracy = &accuracy.emplace(*request.accuracy);
    StartCampaign campaign(link, std::move(settings), StopSignals::Stop());
    // Settled before the first start. The text that comes back goes into the reports as the source
    // of the protocol.
    const std::string protocolSource = campaign.ChooseProtocol(request.protocol);

    // Without --csv there is no open file and Write answers true, so written turns false only for
    // a file that was asked for.
    bool written = reports.csv.Write(CampaignReport::CsvHeader());
    // Publish renames the file at the first row; after that it has nothing left to do and just
    // answers true. written stands last so that one failed row is remembered to the end.
    const StartCampaign::End end = campaign.Run([&](const StartRecord& start) {
        // The CSV takes the old one's place with its first start, and grows in place.
        written =
            reports.csv.Write(CampaignReport::CsvRow(start)) && reports.csv.Publish() && written;
    });
    // Only for a terminal: in a redirected log the carriage return and the erase sequence would
    // stay as stray bytes.
    if (request.settings.progress && request.settings.progressIsTerminal)
        std::fputs("\r\033[K", stderr); // the line of a start that did not finish

    // Not const, because Describe is given it to complete.
    CampaignSummary summary = CampaignSummary::Of(campaign.Starts());
    const CampaignHeader header =
        Describe(request, campaign, accuracy, protocolSource, end, readers, summary);
    PrintSummary(header, summary);
    // WriteReports stands before written, so that a failed CSV row does not keep the JSON, the
    // plot and the page from being written.
    written = WriteReports(reports, values, header, campaign.Starts(), summary,
                           request.settings.timeoutS) &&
              written;
    return ExitStatus(request, values, campaign, end, written, summary, readers);
}

} // namespace

// The list of options comes from the table, but the text around it is kept by hand: the exit
// statuses have to agree with ExitStatus and the constants in TtffProgram, and the account of a
// start with what the campaign does.
std::string RunCommand::Help() {
    return "usage: fixora-ttff run --port PORT --mode MODE [OPTION...]\n"
           "Restarts the receiver on PORT COUNT times in MODE and measures each time to first\n"
           "fix: from the moment the restart command has left the port to the arrival of the\n"
           "first GGA with fix quality 1, 2 or 6 at least --min-ttff later, once the receiver\n"
           "has shown it restarted (its family's acknowledgement, its fix lost, or two epochs\n"
           "without a GGA); a start without that is unconfirmed. Prints a summary at the\n"
           "end. Ctrl-C (or SIGTERM, SIGHUP) ends the campaign and writes the starts done so\n"
           "far. Reports replace existing files only once a start has ended.\n\n" +
           Options().HelpText() +
           "\nExit status: 0 done within the limits, 3 a limit broken (unconfirmed starts\n"
           "included, or another program had the port open), 1 a runtime failure (port,\n"
           "files), 2 a bad command line, 130 after Ctrl-C (128 + the signal).\n";
}

int RunCommand::Main(const std::vector<std::string>& args) {
    OptionTable::Values values;
    // A status from Parse means that there is nothing to run, and it becomes the program's own.
    if (const auto status = TtffConsole::Parse(Options(), args, Help, values))
        return *status;
    std::string error;
    RunRequest request;
    if (!RunRequest::Read(values, request, error))
        return TtffConsole::Usage(error);
    // This command reads no input files, so only the outputs are compared with each other. It has
    // to come before any file is opened: two reports under one name would replace one another.
    if (const std::string clash = ReportOutputs::Clash(values, {}); !clash.empty())
        return TtffConsole::Usage(clash);
    // RunOne takes the first port without a check, so a request that Read accepts must hold at
    // least one.
    if (request.ports.size() > 1)
        return MultiRun::Main(values, request);
    return RunOne(values, request);
}
