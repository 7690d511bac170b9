/*
 * Loads two campaign reports, compares them, prints the verdict and writes the optional JSON, SVG
 * and HTML files. Main settles the command line first, so a bad option ends the run before a
 * report is loaded or a file written. The comparison's one Result then feeds the text, the files
 * and the limit checks. Limits are judged last, and a failed write or a comparison without a
 * change ends with the failure status before they are reached.
 */
#include "tools/ttff/CompareCommand.h"

#include "tools/cli/OptionTable.h"
#include "tools/cli/TerminalText.h"
#include "tools/ttff/CampaignComparison.h"
#include "tools/ttff/HtmlReport.h"
#include "tools/ttff/ReportOutputs.h"
#include "tools/ttff/TtffConsole.h"
#include "tools/ttff/TtffPlot.h"
#include "tools/ttff/TtffProgram.h"

#include <atomic>
#include <cstdio>
#include <optional>

namespace {

constexpr const char* kProgram = TtffConsole::kProgram;

// Built on the first call and kept, so parsing and the help text work from one and the same table.
const OptionTable& Options() {
    static const OptionTable table({
        {"json", "FILE", "the comparison as JSON"},
        {"svg", "FILE", "both distributions in one SVG plot, the medians marked"},
        {"html", "FILE", "the verdict, the summaries, the statistics and the plot as one page"},
        {"max-slowdown", "PCT",
         "exit status 3 when NEW's median is slower than BASE's by more than\n"
         "PCT percent with the whole 95 % interval above it"},
        {"max-p95-slowdown", "PCT", "the same for the 95th percentile"},
        {"port", "PORT",
         "of a report of several receivers, the one on PORT; given twice, the\n"
         "first is BASE's and the second NEW's"},
        {"help", "", "this text", 'h'},
    });
    return table;
}

int Usage(const std::string& message) {
    return TtffConsole::Usage(message, "compare");
}

// A slowdown allowed, in percent, when the option is given; false with the refusal in error.
bool ReadPercent(const OptionTable::Values& values, const char* name,
                 std::optional<double>& percent, std::string& error) {
    // An option not given succeeds with percent left empty, which Main takes as no limit to check.
    if (!values.Has(name))
        return true;
    percent = values.Number(name, 0, 0, 10000, error);
    return percent.has_value();
}

// Written as run's and summarize's reports are: beside the target and renamed into place, so
// a failed write leaves what was there; a FIFO or a device directly.
bool WriteFile(const std::string& path, const std::string& text) {
    static const std::atomic<int> kNoSignals{0}; // compare catches none: a signal ends it
    ReportFile file(kProgram, kNoSignals);
    if (!file.Open(path))
        return false;
    file.Write(text);
    // Write's outcome is not looked at above, so Close is what tells the caller whether the file
    // was written.
    return file.Close();
}

// CampaignComparison::WriteJson wants a stdio stream, while WriteFile wants a string; a stream in
// memory joins the two.
std::string JsonText(const CampaignComparison::Result& result) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = ::open_memstream(&buffer, &size);
    if (!memory)
        return {};
    CampaignComparison::WriteJson(memory, result);
    // The stream must be closed before buffer and size are read: only a flush or a close brings
    // them up to date. The buffer then belongs to this function, which frees it after copying.
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Judges the low end of the interval, in milliseconds, and not the estimate. With a BASE median of
// 30000 ms and 10 percent, allowed is 3000 ms: an interval from 2500 to 6000 passes even though
// much of it lies above, while one from 3200 to 6000 breaks the limit. A low end equal to allowed
// passes. Without a BASE value there is nothing to take a percentage of, and the limit counts as
// kept.
bool BeyondSlowdown(const char* what, const BootstrapInterval::Interval& change,
                    std::optional<double> baseMs, double percent) {
    if (!baseMs)
        return false;
    const double allowed = *baseMs * percent / 100.0;
    if (change.low <= allowed)
        return false;
    std::fprintf(stderr,
                 "%s: limit broken: the %s is slower by %.2f s to %.2f s (95 %% CI), more than "
                 "%g %% of BASE's %.2f s\n",
                 kProgram, what, change.low / 1000, change.high / 1000, percent, *baseMs / 1000);
    return true;
}

} // namespace

std::string CompareCommand::Help() {
    return "usage: fixora-ttff compare [OPTION...] BASE.json NEW.json\n"
           "Compares two campaigns of the same mode (the JSON of run or summarize): the change\n"
           "of the median and of the 95th percentile with 95 % bootstrap intervals, the\n"
           "Mann-Whitney U test of the TTFFs, and Fisher's exact tests of the timeouts,\n"
           "failures and unconfirmed starts.\n" +
           Options().HelpText() +
           "\nExit status: 0 compared (within the limits), 3 NEW slower than a limit allows,\n"
           "1 a report that cannot be read or compared, 2 a bad command line.\n";
}

int CompareCommand::Main(const std::vector<std::string>& args) {
    OptionTable::Values values;
    if (const auto status = TtffConsole::Parse(Options(), args, Help, values, "compare"))
        return *status;
    std::string error;
    const std::vector<std::string>& files = values.Operands();
    if (files.size() != 2)
        return Usage("compare wants two reports, BASE and NEW");
    std::optional<double> maxSlowdown, maxP95Slowdown;
    if (!ReadPercent(values, "max-slowdown", maxSlowdown, error) ||
        !ReadPercent(values, "max-p95-slowdown", maxP95Slowdown, error))
        return Usage(error);
    // The input files go in with the options, and a clash is refused before an output is opened.
    if (const std::string clash = ReportOutputs::Clash(values, files); !clash.empty())
        return Usage(clash);

    const std::vector<std::string> ports = values.All("port");
    if (ports.size() > 2)
        return Usage("--port names BASE's receiver, and once more NEW's; not " +
                     std::to_string(ports.size()) + " of them");
    std::optional<std::string> basePort, newPort;
    // With one --port, front and back are the same element, so it picks the receiver in both
    // reports; with two, the order given decides.
    if (!ports.empty()) {
        basePort = ports.front();
        newPort = ports.back();
    }
    CampaignComparison::Side base, now;
    if (!CampaignComparison::Load(files[0], base, error, basePort) ||
        !CampaignComparison::Load(files[1], now, error, newPort)) {
        TtffConsole::Complain(error);
        return TtffProgram::kExitFailure;
    }
    // Two optionals are compared: two campaigns of mixed modes, both empty, go on, while a mixed
    // one against a cold one is refused.
    if (base.mode != now.mode) {
        std::fprintf(stderr, "%s: %s and %s are campaigns of different modes (%s, %s)\n", kProgram,
                     files[0].c_str(), files[1].c_str(),
                     // The modes are the reports' texts: shown, never obeyed, on a terminal.
                     base.mode ? TerminalText::Escaped(*base.mode).c_str() : "mixed",
                     now.mode ? TerminalText::Escaped(*now.mode).c_str() : "mixed");
        return TtffProgram::kExitFailure;
    }
    const CampaignComparison::Result result = CampaignComparison::Compare(base, now);
    std::fputs(CampaignComparison::Text(result).c_str(), stdout);
    bool written = std::fflush(stdout) == 0;
    // WriteFile stands left of && here and below so that it runs even after an earlier failure;
    // one output that cannot be written does not cost the user the others.
    if (values.Has("json"))
        written = WriteFile(values.Get("json"), JsonText(result)) && written;
    // Drawn on demand, since neither the text nor the JSON needs the plot; with both --svg and
    // --html it is drawn twice from the same data.
    const auto plot = [&] {
        const std::string title = "BASE against NEW \u00b7 " +
                                  (base.mode ? *base.mode + " start" : std::string("mixed modes"));
        return TtffPlot::CompareSvg(
            title, {"BASE (" + files[0] + ")", base.ttffMs, base.starts, result.base.medianMs},
            {"NEW (" + files[1] + ")", now.ttffMs, now.starts, result.now.medianMs});
    };
    if (values.Has("svg"))
        written = WriteFile(values.Get("svg"), plot()) && written;
    if (values.Has("html"))
        written = WriteFile(values.Get("html"),
                            HtmlReport::Comparison(HtmlReport::Made::Now("compare", values), result,
                                                   plot())) &&
                  written;
    if (!written)
        return TtffProgram::kExitFailure;
    // The comparison has been printed and written by now, but without a change there is nothing to
    // hold against a limit. The dereferences below rely on this return.
    if (!result.change)
        return TtffProgram::kExitFailure;
    // The operator |= does not stop at the first broken limit, so both messages appear when both
    // limits are broken.
    bool broken = false;
    if (maxSlowdown)
        broken |=
            BeyondSlowdown("median", result.change->median, result.base.medianMs, *maxSlowdown);
    if (maxP95Slowdown)
        broken |= BeyondSlowdown("p95", result.change->p95, result.base.p95Ms, *maxP95Slowdown);
    return broken ? TtffProgram::kExitLimits : TtffProgram::kExitOk;
}
