/*
 * Runs one campaign over several ports, from the parsed request to the exit status. Main refuses
 * options that fit only one receiver, resolves the ports, opens the outputs and then lets the
 * campaign run, with a callback that writes a CSV row for each start handed to it. Afterwards the
 * summary goes to standard output, the remaining reports are written from the campaign's own
 * receivers, and the exit status is worked out. The flag "written" is carried through all of it:
 * once a write has failed it stays false.
 */
#include "tools/ttff/MultiRun.h"

#include "nmea/TalkerChoice.h"
#include "tools/ttff/MultiCampaign.h"
#include "tools/ttff/MultiReport.h"
#include "tools/ttff/ProgressLine.h"
#include "tools/ttff/ReportOutputs.h"
#include "tools/ttff/RunRequest.h"
#include "tools/ttff/StopSignals.h"
#include "tools/ttff/TtffConsole.h"
#include "tools/ttff/TtffPlot.h"
#include "tools/ttff/TtffProgram.h"

#include <cstdio>
#include <utility>

namespace {

// The receivers as asked for; false, said, when a port names no device.
bool Receivers(const RunRequest& request, std::vector<MultiCampaign::Receiver>& receivers) {
    std::string error;
    for (const PortChoice& choice : request.ports) {
        // An empty device name is the sign of failure, with the reason in error. The first bad
        // port ends the loop and leaves the list partly filled, so the caller must not use it
        // after false.
        if (TtffLink::DeviceFor(choice.port, error).empty()) {
            TtffConsole::Complain(error);
            return false;
        }
        MultiCampaign::Receiver receiver;
        receiver.port = choice.port;
        // Protocol and baud are dereferenced without a test. PortChoice::Parse leaves them empty
        // when the port text does not give them, so the request must have had them filled in
        // before it gets here.
        receiver.protocol = *choice.protocol;
        receiver.baud = *choice.baud;
        receivers.push_back(std::move(receiver));
    }
    return true;
}

// What the reports say of the campaign as a whole.
CampaignHeader Describe(const StartCampaign::Settings& settings,
                        const std::vector<MultiCampaign::Receiver>& result, bool interrupted) {
    CampaignHeader header;
    header.mode = std::string(ReceiverFamily::RestartModeName(settings.mode));
    header.talkers = TalkerChoice::Name(settings.talkers);
    header.checksums = settings.verifyChecksums ? "verify" : "ignore";
    header.assumeRestart = settings.assumeRestart;
    // One receiver whose port was lost is enough to mark the whole campaign.
    bool lost = false;
    for (const MultiCampaign::Receiver& r : result) {
        lost = lost || r.end == StartCampaign::End::PortLost;
        // The warnings of all receivers end up in one list here, so each gets its port in front to
        // stay attributable.
        for (const std::string& warning : r.header.warnings)
            header.warnings.push_back(r.port + ": " + warning);
    }
    // An interruption outranks a lost port, and a lost port outranks "done".
    header.ended = interrupted ? "interrupted" : lost ? "port lost" : "done";
    return header;
}

// Every receiver's starts in one plot, each labelled with its port, family and version.
std::string Plot(const CampaignHeader& header, const StartCampaign::Settings& settings,
                 const std::vector<MultiCampaign::Receiver>& result) {
    std::vector<TtffPlot::Receiver> plotted;
    plotted.reserve(result.size());
    for (const MultiCampaign::Receiver& r : result)
        plotted.push_back({r.port + " (" +
                               r.header.protocol.value_or(std::string(r.protocol.Name())) +
                               (r.header.versionText ? ", " + *r.header.versionText : "") + ")",
                           r.starts});
    // The mode is dereferenced, which relies on the header coming from Describe, where it is set
    // in each case.
    return TtffPlot::ReceiversSvg(std::to_string(result.size()) + " receivers \u00b7 " +
                                      *header.mode +
                                      " start \u00b7 n = " + std::to_string(settings.count),
                                  plotted, settings.timeoutS);
}

// The CSV finished, the JSON and the plot; false when one could not be written. Nothing
// measured has nothing to put in the place of reports already there.
bool WriteReports(ReportOutputs& reports, const CampaignHeader& header,
                  const StartCampaign::Settings& settings, const MultiCampaign& campaign,
                  size_t rows) {
    // Returns true because having nothing to report is not a failed write. The complaint appears
    // only if some output was asked for and opened.
    if (rows == 0) {
        if (reports.AnyOpen())
            TtffConsole::Complain(
                "no start ended: no report written, existing files are left as they were");
        return true;
    }
    const std::vector<MultiCampaign::Receiver>& result = campaign.Receivers();
    bool written = reports.csv.Close();
    reports.AllowSignalsSoFar();
    // The call stands left of "&& written" so that this report is attempted even when an earlier
    // one failed. With the operands swapped, a failed CSV would also cost the JSON and the plot.
    written = reports.WriteJson([&](std::FILE* out) {
        MultiReport::WriteJson(out, header, result, campaign.Spreads());
    }) && written;
    written = reports.WriteSvg([&] { return Plot(header, settings, result); }) && written;
    return written;
}

int ExitStatus(const OptionTable::Values& values, const RunRequest& request,
               const std::vector<MultiCampaign::Receiver>& result, bool interrupted, bool written) {
    // Checked before all else: after an interruption neither receiver errors nor limits are looked
    // at, and the status comes from StopSignals.
    if (interrupted) {
        TtffConsole::Complain("stopped before " + std::to_string(request.settings.count) +
                              " starts were done");
        return StopSignals::ExitStatus();
    }
    bool failed = !written;
    // No early return, so each receiver with an error gets its message before the failure status
    // is given.
    for (const MultiCampaign::Receiver& r : result) {
        if (!r.error.empty()) {
            TtffConsole::Complain(r.error);
            failed = true;
        }
    }
    if (failed)
        return TtffProgram::kExitFailure;
    // Limits are judged only when the reports were written and no receiver had an error. Here too
    // the loop goes on after a broken limit, so all of them are named.
    bool within = true;
    for (const MultiCampaign::Receiver& r : result) {
        if (!request.limits.Within(r.summary)) {
            // The limits check is given just the summary and cannot tell whose it is, so the port
            // is named here.
            TtffConsole::Complain("(the limit above is " + r.port + "'s)");
            within = false;
        }
        if (r.sharedPort && !values.Has("allow-other-readers")) {
            TtffConsole::Complain("limit broken: another program had " + r.port +
                                  " open during the campaign (--allow-other-readers to accept it)");
            within = false;
        }
    }
    return within ? TtffProgram::kExitOk : TtffProgram::kExitLimits;
}

} // namespace

int MultiRun::Main(const OptionTable::Values& values, const RunRequest& request) {
    // Both refusals come before a port is looked up or an output opened, so a bad command line
    // leaves no trace.
    if (values.Has("html"))
        return TtffConsole::Usage("--html takes one --port; with several, --json, --csv and --svg");
    if (values.Has("truth"))
        return TtffConsole::Usage(
            "--truth takes one --port: the accuracy is measured for one receiver");
    std::vector<MultiCampaign::Receiver> receivers;
    if (!Receivers(request, receivers))
        return TtffProgram::kExitFailure;
    StopSignals::Catch();
    ReportOutputs reports;
    if (!reports.Open(values))
        return TtffProgram::kExitFailure;

    const StartCampaign::Settings& settings = request.settings;
    // The list is passed without moving it, because the callback below still reads the port names
    // from it.
    MultiCampaign campaign(receivers, settings, request.retries, request.waitPortS,
                           StopSignals::Stop());
    bool written = reports.csv.Write(MultiReport::CsvHeader());
    // One list of finished starts per receiver, under the same index as receivers, so the median
    // and counts on a progress line cover that receiver alone.
    std::vector<std::vector<StartRecord>> done(receivers.size());
    size_t rows = 0;
    campaign.Run([&](size_t i, const StartRecord& start) {
        // The row is written even after an earlier failure, since "written" stands last. Publish
        // is skipped when this row's own write fails.
        written = reports.csv.Write(MultiReport::CsvRow(receivers[i].port, start)) &&
                  reports.csv.Publish() && written;
        // Counts starts of all receivers together, whether or not the row could be written.
        // WriteReports uses it to tell whether anything was measured.
        ++rows;
        // Has to precede the progress line, which takes the last element as the start just
        // finished.
        done[i].push_back(start);
        if (settings.progress)
            std::fprintf(settings.progress, "%s: %s\n", receivers[i].port.c_str(),
                         ProgressLine::Finished(settings.count, done[i]).c_str());
    });

    const std::vector<MultiCampaign::Receiver>& result = campaign.Receivers();
    // Either sign counts: a signal caught by now, or a receiver whose own run ended as
    // interrupted.
    bool interrupted = StopSignals::Caught();
    for (const MultiCampaign::Receiver& r : result)
        interrupted = interrupted || r.end == StartCampaign::End::Interrupted;
    const CampaignHeader header = Describe(settings, result, interrupted);
    // Printed and flushed before the report files are written, so the figures reach the user even
    // if that writing fails.
    std::fputs(MultiReport::SummaryText(result, campaign.Spreads()).c_str(), stdout);
    std::fflush(stdout);
    written = WriteReports(reports, header, settings, campaign, rows) && written;
    return ExitStatus(values, request, result, interrupted, written);
}
