#include "tools/ttff/TtffProgram.h"

#include "gps/ReceiverFamily.h"
#include "nmea/TalkerChoice.h"
#include "platform/FixoraConfig.h"
#include "tools/cli/OptionTable.h"
#include "tools/cli/TerminalText.h"
#include "tools/ttff/AccuracyTracker.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/CompareCommand.h"
#include "tools/ttff/HtmlReport.h"
#include "tools/ttff/MultiCampaign.h"
#include "tools/ttff/MultiReport.h"
#include "tools/ttff/OtherReaders.h"
#include "tools/ttff/PortChoice.h"
#include "tools/ttff/ProgressLine.h"
#include "tools/ttff/ReportFile.h"
#include "tools/ttff/ReportStarts.h"
#include "tools/ttff/StartCampaign.h"
#include "tools/ttff/StartLogFile.h"
#include "tools/ttff/StartLogReader.h"
#include "tools/ttff/TtffLink.h"
#include "tools/ttff/TtffPlot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kProgram = "fixora-ttff";
constexpr double kDetectSeconds = StartCampaign::kDetectSeconds;
constexpr std::string_view kBauds[] = {"4800", "9600", "19200", "38400", "57600", "115200"};
// The longest start, settle or minimum interval: a day is far beyond any receiver's first fix
// and well within the start rule's millisecond ticks.
constexpr double kLongestSeconds = 86400;
constexpr std::string_view kChecksums[] = {"verify", "ignore"};

std::atomic<int> g_stop{0};
// Every signal caught, so that a report write waiting on a reader gives up on the next one.
std::atomic<int> g_signals{0};

extern "C" void OnStopSignal(int signal) {
    g_stop.store(signal);
    g_signals.fetch_add(1);
}

const OptionTable& RunOptions() {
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

const OptionTable& SummarizeOptions() {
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

int Usage(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n(%s --help for help)\n", kProgram, message.c_str(), kProgram);
    return TtffProgram::kExitUsage;
}

// Help and version text: a text that did not reach its reader (a full disk, a closed pipe) is
// no success.
int PrintText(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
        return TtffProgram::kExitFailure;
    }
    return TtffProgram::kExitOk;
}

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

struct Limits {
    std::optional<double> maxP95S;
    std::optional<long long> maxTimeouts;
    long long maxUnconfirmed = 0;
};

bool ReadLimits(const OptionTable::Values& values, Limits& limits, std::string& error) {
    if (values.Has("max-p95")) {
        limits.maxP95S = values.Number("max-p95", 0, 0, 1e7, error);
        if (!limits.maxP95S)
            return false;
    }
    if (values.Has("max-timeouts")) {
        const auto most = values.Whole("max-timeouts", 0, 0, 1'000'000'000, error);
        if (!most)
            return false;
        limits.maxTimeouts = static_cast<long long>(*most);
    }
    return true;
}

// Names each limit the summary breaks; true when it keeps them all.
bool WithinLimits(const Limits& limits, const CampaignSummary& summary) {
    bool within = true;
    if (limits.maxP95S) {
        const std::string limit = CampaignReport::NumberText(*limits.maxP95S, 3) + " s";
        if (!summary.p95Ms) {
            Complain("limit broken: no fix to take a p95 from (--max-p95 " + limit + ")");
            within = false;
        } else if (*summary.p95Ms > *limits.maxP95S * 1000.0) {
            Complain("limit broken: p95 " + CampaignReport::NumberText(*summary.p95Ms / 1000, 3) +
                     " s is above --max-p95 " + limit);
            within = false;
        }
    }
    if (limits.maxTimeouts && summary.timeouts > *limits.maxTimeouts) {
        Complain("limit broken: " + std::to_string(summary.timeouts) +
                 " timeouts, more than --max-timeouts " + std::to_string(*limits.maxTimeouts));
        within = false;
    }
    if (summary.unconfirmed > limits.maxUnconfirmed) {
        Complain("limit broken: " + std::to_string(summary.unconfirmed) +
                 " unconfirmed starts (no sign that the receiver restarted), more than "
                 "--max-unconfirmed " +
                 std::to_string(limits.maxUnconfirmed));
        within = false;
    }
    return within;
}

// Opens the report an option names, if it names one.
bool OpenReport(ReportFile& file, const OptionTable::Values& values, const char* option) {
    return !values.Has(option) || file.Open(values.Get(option));
}

// The outputs the command line names, with their options, for ReportFile::NameClash.
std::vector<std::pair<std::string, std::string>>
NamedOutputs(const OptionTable::Values& values, std::initializer_list<const char*> options) {
    std::vector<std::pair<std::string, std::string>> outputs;
    for (const char* option : options) {
        if (values.Has(option))
            outputs.emplace_back(option, values.Get(option));
    }
    return outputs;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A dropped ssh session ends the campaign as Ctrl-C does, with what was measured written.
    sigaction(SIGHUP, &action, nullptr);
    // A file that reaches its size limit, or a reader of standard output that went away, is a
    // failed write to report, not a reason to die with the starts unwritten.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// Writes the JSON and the SVG; false when one of them could not be written.
// The signal that ended the campaign is no reason to give these writes up; a later one is.
bool WriteReports(ReportFile& json, ReportFile& svg, const CampaignHeader& header,
                  const std::vector<StartRecord>& starts, const CampaignSummary& summary,
                  const std::string& title, const std::string& subtitle,
                  std::optional<double> timeoutS, const std::vector<LogReport>* files = nullptr) {
    json.AllowSignalsSoFar();
    svg.AllowSignalsSoFar();
    if (std::FILE* out = json.IsOpen() ? json.Stream() : nullptr)
        CampaignReport::WriteJson(out, header, starts, summary, files);
    bool ok = json.Close();
    if (svg.IsOpen()) {
        TtffPlot::Input plot{title, starts, summary, timeoutS, subtitle};
        svg.Write(TtffPlot::Svg(plot));
    }
    return svg.Close() && ok;
}

// The page of --html, when it was asked for; false when it could not be written.
bool WriteHtml(ReportFile& html, const std::function<std::string()>& page) {
    html.AllowSignalsSoFar();
    if (html.IsOpen())
        html.Write(page());
    return html.Close();
}

// What a run's command line asks for, once every value has been checked.
struct RunRequest {
    StartCampaign::Settings settings;
    std::string protocolName; // as the settings spell it; "auto" included
    int baud = 57600;
    int retries = TtffLink::kReopenTries;
    double waitPortS = 5;
    Limits limits;
    std::vector<PortChoice> ports; // as --port gave them, each with its own family and speed
    std::optional<AccuracyTracker::Settings> accuracy; // with --truth
};

// --truth, --accuracy and --hold; false with the message for the usage error.
bool ReadAccuracy(const OptionTable::Values& values, RunRequest& request, std::string& error) {
    if (!values.Has("truth")) {
        for (const char* needsTruth : {"accuracy", "hold"}) {
            if (values.Has(needsTruth)) {
                error = std::string("--") + needsTruth + " needs --truth";
                return false;
            }
        }
        return true;
    }
    const auto truth = PositionError::ParseTruth(values.Get("truth"), error);
    if (!truth)
        return false;
    AccuracyTracker::Settings settings{*truth, std::nullopt, AccuracyTracker::kDefaultHoldS};
    if (values.Has("accuracy")) {
        settings.accuracyM = values.Number("accuracy", 0, 0.001, 1e7, error);
        if (!settings.accuracyM)
            return false;
    } else if (values.Has("hold")) {
        error = "--hold needs --accuracy";
        return false;
    }
    const auto hold =
        values.Seconds("hold", AccuracyTracker::kDefaultHoldS, 0, kLongestSeconds, error);
    if (!hold)
        return false;
    settings.holdS = *hold;
    request.accuracy = settings;
    return true;
}

// False, with the message for the usage error, when a value is wrong.
bool ReadRunRequest(const OptionTable::Values& values, RunRequest& request, std::string& error) {
    StartCampaign::Settings& settings = request.settings;
    const auto mode = ReceiverFamily::RestartModeFromName(values.Get("mode"));
    if (!mode) {
        error = "--mode wants hot, warm, cold or clear, not \"" + values.Get("mode") + "\"";
        return false;
    }
    settings.mode = *mode;

    const FixoraConfig& config = FixoraConfig::Instance();
    request.protocolName =
        FixoraConfig::ProtocolValue(values.Get("protocol", config.ReceiverProtocol()));
    if (request.protocolName.empty()) {
        error = "--protocol wants psrf, pmtk, ubx, pair or auto, not \"" + values.Get("protocol") +
                "\"";
        return false;
    }
    const auto talkers = TalkerChoice::Parse(values.Get("talkers", config.NmeaTalkers()));
    if (!talkers) {
        error = "--talkers wants GP, any or auto, not \"" + values.Get("talkers") + "\"";
        return false;
    }
    settings.talkers = *talkers;
    // The settings' rule (the window's and fixora-decode's too) unless the option says.
    const auto checksums = values.Choice("checksums", config.NmeaChecksums(), kChecksums, error);
    if (!checksums)
        return false;
    settings.verifyChecksums = *checksums == "verify";
    settings.assumeRestart = values.Has("assume-restart");

    const std::vector<std::string> ports = values.All("port");
    if (ports.size() > MultiCampaign::kMostReceivers) {
        error = "--port is given " + std::to_string(ports.size()) + " times; at most " +
                std::to_string(MultiCampaign::kMostReceivers) + " receivers are restarted together";
        return false;
    }
    for (const std::string& text : ports) {
        PortChoice choice;
        if (!PortChoice::Parse(text, choice, error))
            return false;
        request.ports.push_back(choice);
    }

    // Checked in turn; the first value refused is the one named.
    std::optional<std::string> baud;
    std::optional<std::uint64_t> count, retries, maxUnconfirmed;
    std::optional<double> timeout, minTtff, settle, waitPort;
    if (!(baud = values.Choice("baud", "57600", kBauds, error)) ||
        !(count = values.Whole("count", 10, 1, 1'000'000, error)) ||
        !(timeout = values.Seconds("timeout", 300, 0.001, kLongestSeconds, error)) ||
        !(minTtff = values.Seconds("min-ttff", 1, 0, kLongestSeconds, error)) ||
        !(settle = values.Seconds("settle", 0, 0, kLongestSeconds, error)) ||
        !(waitPort = values.Seconds("wait-port", 5, 0, kLongestSeconds, error)) ||
        !(retries = values.Whole("retries", TtffLink::kReopenTries, 0, 1'000'000, error)) ||
        !(maxUnconfirmed = values.Whole("max-unconfirmed", 0, 0, 1'000'000'000, error)) ||
        !ReadLimits(values, request.limits, error) || !ReadAccuracy(values, request, error))
        return false;
    request.baud = std::stoi(*baud);
    // What a port says for itself goes before what --protocol and --baud say for all.
    for (PortChoice& choice : request.ports) {
        choice.protocol = choice.protocol.value_or(request.protocolName);
        choice.baud = choice.baud.value_or(request.baud);
    }
    if (request.ports.size() == 1) {
        request.protocolName = *request.ports.front().protocol;
        request.baud = *request.ports.front().baud;
    }
    request.waitPortS = *waitPort;
    request.limits.maxUnconfirmed = static_cast<long long>(*maxUnconfirmed);
    settings.count = static_cast<int>(*count);
    settings.timeoutS = *timeout;
    settings.minTtffS = *minTtff;
    settings.settleS = *settle;
    request.retries = static_cast<int>(*retries);
    if (!values.Has("quiet")) {
        settings.progress = stderr;
        settings.progressIsTerminal = ::isatty(STDERR_FILENO) == 1;
    }
    return true;
}

// A campaign over several receivers, restarted together: the reports hold one entry per
// receiver and the comparison of them all.
int RunSeveral(const OptionTable::Values& values, const RunRequest& request) {
    if (values.Has("html"))
        return Usage("--html takes one --port; with several, --json, --csv and --svg");
    if (values.Has("truth"))
        return Usage("--truth takes one --port: the accuracy is measured for one receiver");
    std::string error;
    std::vector<MultiCampaign::Receiver> receivers;
    for (const PortChoice& choice : request.ports) {
        if (TtffLink::DeviceFor(choice.port, error).empty()) {
            Complain(error);
            return TtffProgram::kExitFailure;
        }
        MultiCampaign::Receiver receiver;
        receiver.port = choice.port;
        receiver.protocolName = *choice.protocol;
        receiver.baud = *choice.baud;
        receivers.push_back(std::move(receiver));
    }
    CatchStopSignals();
    ReportFile csv(kProgram, g_signals), json(kProgram, g_signals), svg(kProgram, g_signals);
    if (!OpenReport(csv, values, "csv") || !OpenReport(json, values, "json") ||
        !OpenReport(svg, values, "svg"))
        return TtffProgram::kExitFailure;

    const StartCampaign::Settings& settings = request.settings;
    const std::string mode(ReceiverFamily::RestartModeName(settings.mode));
    MultiCampaign campaign(receivers, settings, request.retries, request.waitPortS, g_stop);
    bool written = csv.Write(MultiReport::CsvHeader());
    std::vector<std::vector<StartRecord>> done(receivers.size());
    size_t rows = 0;
    campaign.Run([&](size_t i, const StartRecord& start) {
        written =
            csv.Write(MultiReport::CsvRow(receivers[i].port, start)) && csv.Publish() && written;
        ++rows;
        done[i].push_back(start);
        if (settings.progress)
            std::fprintf(settings.progress, "%s: %s\n", receivers[i].port.c_str(),
                         ProgressLine::Finished(settings.count, done[i]).c_str());
    });

    const std::vector<MultiCampaign::Receiver>& result = campaign.Receivers();
    const std::vector<MultiCampaign::Spread> spreads = campaign.Spreads();
    CampaignHeader header;
    header.mode = mode;
    header.talkers = TalkerChoice::Name(settings.talkers);
    header.checksums = settings.verifyChecksums ? "verify" : "ignore";
    header.assumeRestart = settings.assumeRestart;
    bool lost = false, interrupted = g_stop.load() != 0;
    for (const MultiCampaign::Receiver& r : result) {
        lost = lost || r.end == StartCampaign::End::PortLost;
        interrupted = interrupted || r.end == StartCampaign::End::Interrupted;
        for (const std::string& warning : r.header.warnings)
            header.warnings.push_back(r.port + ": " + warning);
    }
    header.ended = interrupted ? "interrupted" : lost ? "port lost" : "done";
    std::fputs(MultiReport::SummaryText(result, spreads).c_str(), stdout);
    std::fflush(stdout);
    if (rows == 0) {
        if (csv.IsOpen() || json.IsOpen() || svg.IsOpen())
            Complain("no start ended: no report written, existing files are left as they were");
    } else {
        written = csv.Close() && written;
        json.AllowSignalsSoFar();
        svg.AllowSignalsSoFar();
        if (std::FILE* out = json.IsOpen() ? json.Stream() : nullptr)
            MultiReport::WriteJson(out, header, result, spreads);
        written = json.Close() && written;
        if (svg.IsOpen()) {
            std::vector<TtffPlot::Receiver> plotted;
            plotted.reserve(result.size());
            for (const MultiCampaign::Receiver& r : result)
                plotted.push_back({r.port + " (" + r.header.protocol.value_or(r.protocolName) +
                                       (r.header.versionText ? ", " + *r.header.versionText : "") +
                                       ")",
                                   r.starts});
            svg.Write(
                TtffPlot::ReceiversSvg(std::to_string(result.size()) + " receivers \u00b7 " + mode +
                                           " start \u00b7 n = " + std::to_string(settings.count),
                                       plotted, settings.timeoutS));
        }
        written = svg.Close() && written;
    }
    if (interrupted) {
        Complain("stopped before " + std::to_string(settings.count) + " starts were done");
        return 128 + g_stop.load();
    }
    bool failed = !written;
    for (const MultiCampaign::Receiver& r : result) {
        if (!r.error.empty()) {
            Complain(r.error);
            failed = true;
        }
    }
    if (failed)
        return TtffProgram::kExitFailure;
    bool within = true;
    for (const MultiCampaign::Receiver& r : result) {
        if (!WithinLimits(request.limits, r.summary)) {
            Complain("(the limit above is " + r.port + "'s)");
            within = false;
        }
        if (r.sharedPort && !values.Has("allow-other-readers")) {
            Complain("limit broken: another program had " + r.port +
                     " open during the campaign (--allow-other-readers to accept it)");
            within = false;
        }
    }
    return within ? TtffProgram::kExitOk : TtffProgram::kExitLimits;
}

} // namespace

std::string TtffProgram::RunHelp() {
    return "usage: fixora-ttff run --port PORT --mode MODE [OPTION...]\n"
           "Restarts the receiver on PORT COUNT times in MODE and measures each time to first\n"
           "fix: from the moment the restart command has left the port to the arrival of the\n"
           "first GGA with fix quality 1, 2 or 6 at least --min-ttff later, once the receiver\n"
           "has shown it restarted (its family's acknowledgement, its fix lost, or two epochs\n"
           "without a GGA); a start without that is unconfirmed. Prints a summary at the\n"
           "end. Ctrl-C (or SIGTERM, SIGHUP) ends the campaign and writes the starts done so\n"
           "far. Reports replace existing files only once a start has ended.\n\n" +
           RunOptions().HelpText() +
           "\nExit status: 0 done within the limits, 3 a limit broken (unconfirmed starts\n"
           "included, or another program had the port open), 1 a runtime failure (port,\n"
           "files), 2 a bad command line, 130 after Ctrl-C (128 + the signal).\n";
}

std::string TtffProgram::SummarizeHelp() {
    return "usage: fixora-ttff summarize [OPTION...] FILE...\n"
           "Reads start-test logs of the Settings page (QYM_GPS_NAV_INIT_{HS,WS,CS,CM}_*.txt,\n"
           "lines \"NNN hh:mm:ss\") and prints the summary of each file and of all of them.\n"
           "The mode is taken from the file's name. A line that cannot be read is named and\n"
           "skipped. A log is a regular file of at most 64 MiB. A FILE.json is a report of\n"
           "run instead, read back: each receiver's starts count as one file.\n\n" +
           SummarizeOptions().HelpText() +
           "\nExit status: 0 done within the limits, 3 a limit broken, 1 a file that cannot\n"
           "be read or written, 2 a bad command line.\n";
}

int TtffProgram::Main(const std::vector<std::string>& args) {
    if (args.empty())
        return Usage("say run, summarize or compare");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "run")
        return Run(rest);
    if (command == "summarize")
        return Summarize(rest);
    if (command == "compare")
        return CompareCommand::Main(rest);
    if (command == "--help" || command == "-h" || command == "help") {
        return PrintText(kOverview);
    }
    if (command == "--version" || command == "-V") {
        return PrintText(std::string(kProgram) + " " + CampaignReport::Version() + "\n");
    }
    return Usage("unknown command " + command + " (run, summarize or compare)");
}

int TtffProgram::Run(const std::vector<std::string>& args) {
    OptionTable::Values values;
    std::string error;
    if (!RunOptions().Parse(args, values, error))
        return Usage(error);
    if (values.Has("help")) {
        return PrintText(RunHelp());
    }
    if (!values.Operands().empty())
        return Usage("unexpected argument " + values.Operands().front());
    if (!values.Has("port"))
        return Usage("--port is required");
    if (!values.Has("mode"))
        return Usage("--mode is required (hot, warm, cold or clear)");

    RunRequest request;
    if (!ReadRunRequest(values, request, error))
        return Usage(error);
    const StartCampaign::Settings& settings = request.settings;
    const Limits& limits = request.limits;
    const std::string clash =
        ReportFile::NameClash(NamedOutputs(values, {"csv", "json", "svg", "html"}), {});
    if (!clash.empty())
        return Usage(clash);

    if (request.ports.size() > 1)
        return RunSeveral(values, request);
    const std::string port = request.ports.front().port;
    if (TtffLink::DeviceFor(port, error).empty()) {
        // A port that names no device cannot be opened: a runtime failure, like a missing one.
        Complain(error);
        return kExitFailure;
    }

    // Caught before the reports open, so that no signal leaves their temporary files behind.
    CatchStopSignals();
    ReportFile csv(kProgram, g_signals), json(kProgram, g_signals), svg(kProgram, g_signals),
        html(kProgram, g_signals);
    if (!OpenReport(csv, values, "csv") || !OpenReport(json, values, "json") ||
        !OpenReport(svg, values, "svg") || !OpenReport(html, values, "html"))
        return kExitFailure;

    TtffLink link(port, request.baud, request.retries);
    if (!link.AwaitDevice(request.waitPortS, g_stop) || !link.Open(error)) {
        if (g_stop.load() != 0)
            return 128 + g_stop.load();
        Complain(error);
        return kExitFailure;
    }
    // Readers that took no lock are looked for before each start, and named in the reports.
    OtherReaders readers(link.Device());
    StartCampaign::Settings watched = settings;
    watched.beforeStart = [&readers](int start) { readers.Look(start); };
    std::optional<AccuracyTracker> accuracy;
    if (request.accuracy)
        watched.accuracy = &accuracy.emplace(*request.accuracy);
    StartCampaign campaign(link, std::move(watched), g_stop);
    std::string protocolSource = "given";
    if (request.protocolName == "auto") {
        const auto found = campaign.DetectProtocol(kDetectSeconds);
        if (found) {
            campaign.SetProtocol(*found);
            protocolSource = "detected";
        } else {
            protocolSource = "guessed";
            Complain("no receiver family recognised within " +
                     CampaignReport::NumberText(kDetectSeconds, 0) + " s; using psrf");
        }
    } else {
        campaign.SetProtocol(*ReceiverFamily::FromName(request.protocolName));
    }

    bool written = csv.Write(CampaignReport::CsvHeader());
    const StartCampaign::End end = campaign.Run([&](const StartRecord& start) {
        // The CSV takes the old one's place with its first start, and grows in place.
        written = csv.Write(CampaignReport::CsvRow(start)) && csv.Publish() && written;
    });
    if (settings.progress && settings.progressIsTerminal)
        std::fputs("\r\033[K", stderr); // the line of a start that did not finish

    const std::vector<StartRecord>& starts = campaign.Starts();
    CampaignSummary summary = CampaignSummary::Of(starts);
    CampaignHeader header;
    campaign.Describe(header, summary);
    if (accuracy)
        accuracy->Describe(header, summary);
    header.protocolSource = protocolSource;
    header.port = port;
    header.baud = request.baud;
    header.protocol = starts.empty() ? request.protocolName : *starts.front().protocol;
    header.versionText = campaign.VersionText();
    header.mode = std::string(ReceiverFamily::RestartModeName(settings.mode));
    header.ended = end == StartCampaign::End::Done          ? "done"
                   : end == StartCampaign::End::Interrupted ? "interrupted"
                                                            : "port lost";
    header.warnings = readers.Warnings();
    std::fputs((CampaignReport::SummaryText(*header.mode, summary) +
                CampaignReport::NotesText(header, summary))
                   .c_str(),
               stdout);
    for (const std::string& warning : header.warnings)
        std::printf("warning: %s\n", warning.c_str());
    std::fflush(stdout);
    if (starts.empty()) {
        // Nothing measured has nothing to put in the place of reports already there.
        if (csv.IsOpen() || json.IsOpen() || svg.IsOpen() || html.IsOpen())
            Complain("no start ended: no report written, existing files are left as they were");
    } else {
        written = csv.Close() && written;
        const std::string title = TtffPlot::Title(header.versionText, header.mode, summary.n);
        const std::string subtitle =
            TtffPlot::Subtitle(starts.front().sentUtcMs, header.port, header.versionText,
                               "TTFF in wall-clock seconds");
        written =
            WriteReports(json, svg, header, starts, summary, title, subtitle, settings.timeoutS) &&
            written;
        written =
            WriteHtml(
                html,
                [&] {
                    const TtffPlot::Input plot{title, starts, summary, settings.timeoutS, subtitle};
                    return HtmlReport::Campaign(HtmlReport::Made::Now("run", values), header,
                                                starts, summary, nullptr, TtffPlot::Svg(plot));
                }) &&
            written;
    }

    // A signal while the reports were written ends the program as one during the campaign.
    if (end == StartCampaign::End::Interrupted || g_stop.load() != 0) {
        Complain("stopped after " + std::to_string(starts.size()) + " of " +
                 std::to_string(settings.count) + " starts");
        return 128 + g_stop.load();
    }
    if (end == StartCampaign::End::PortLost) {
        Complain(campaign.Error());
        return kExitFailure;
    }
    if (!written)
        return kExitFailure;
    const bool within = WithinLimits(limits, summary);
    // TTFFs measured on a shared line may be too long: they do not pass as good ones.
    const bool shared = readers.Found() && !values.Has("allow-other-readers");
    if (shared)
        Complain("limit broken: another program had the port open during the campaign "
                 "(--allow-other-readers to accept it)");
    return within && !shared ? kExitOk : kExitLimits;
}

int TtffProgram::Summarize(const std::vector<std::string>& args) {
    OptionTable::Values values;
    std::string error;
    if (!SummarizeOptions().Parse(args, values, error))
        return Usage(error);
    if (values.Has("help")) {
        return PrintText(SummarizeHelp());
    }
    Limits limits;
    if (!ReadLimits(values, limits, error))
        return Usage(error);
    if (values.Operands().empty())
        return Usage("summarize wants one or more start-test logs");
    const std::string clash =
        ReportFile::NameClash(NamedOutputs(values, {"json", "svg", "html"}), values.Operands());
    if (!clash.empty())
        return Usage(clash);
    CatchStopSignals();
    ReportFile json(kProgram, g_signals), svg(kProgram, g_signals), html(kProgram, g_signals);
    if (!OpenReport(json, values, "json") || !OpenReport(svg, values, "svg") ||
        !OpenReport(html, values, "html"))
        return kExitFailure;

    bool readable = true;
    std::vector<LogReport> files;
    std::vector<StartRecord> all;
    for (const std::string& path : values.Operands()) {
        if (g_stop.load() != 0)
            break;
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) {
            // A run's report: each receiver's starts, as a log of its own.
            std::vector<ReportStarts::Campaign> campaigns;
            if (!ReportStarts::Load(path, campaigns, error)) {
                Complain(error);
                readable = false;
                continue;
            }
            for (ReportStarts::Campaign& campaign : campaigns) {
                LogReport file{path, campaign.port, campaign.mode, campaign.starts,
                               CampaignSummary::Of(campaign.starts)};
                file.summary.restartsChecked = true; // a campaign's starts, not the page's
                const std::string label = path + (campaign.port ? " " + *campaign.port : "") +
                                          " (" + campaign.mode.value_or("mode unknown") + ")";
                std::fputs(CampaignReport::SummaryText(label, file.summary).c_str(), stdout);
                all.insert(all.end(), campaign.starts.begin(), campaign.starts.end());
                files.push_back(std::move(file));
            }
            continue;
        }
        std::string content;
        if (!StartLogFile::Read(path, content, error)) {
            Complain(std::string("cannot read ").append(path).append(": ").append(error));
            readable = false;
            continue;
        }
        StartLogReader::Log log = StartLogReader::Parse(path, content);
        // A line is the file's, not ours: its control characters must not reach the terminal.
        for (const auto& bad : log.badLines)
            Complain(path + ":" + std::to_string(bad.line) +
                     ": not a line \"NNN hh:mm:ss\", skipped: \"" +
                     TerminalText::Escaped(bad.text) + "\"");
        if (!log.mode)
            Complain(path + ": the name does not say the mode (QYM_GPS_NAV_INIT_HS_, _WS_, "
                            "_CS_ or _CM_)");
        LogReport file{path, std::nullopt, log.mode, log.starts, CampaignSummary::Of(log.starts)};
        const std::string label = path + " (" + log.mode.value_or("mode unknown") + ")";
        std::fputs(CampaignReport::SummaryText(label, file.summary).c_str(), stdout);
        all.insert(all.end(), log.starts.begin(), log.starts.end());
        files.push_back(std::move(file));
    }
    CampaignHeader header;
    // One mode for the whole set only when every file has it.
    if (!files.empty())
        header.mode = files.front().mode;
    for (const LogReport& file : files) {
        if (file.mode != header.mode) {
            header.mode.reset();
            break;
        }
    }
    const CampaignSummary overall = CampaignSummary::Of(all);
    if (files.size() > 1)
        std::fputs(
            CampaignReport::SummaryText("all " + std::to_string(files.size()) + " files", overall)
                .c_str(),
            stdout);
    std::fflush(stdout);
    if (g_stop.load() != 0) // the logs not all read: the reports already there stay
        return 128 + g_stop.load();

    ReportFile none(kProgram, g_signals);
    bool written = WriteReports(json, none, header, all, overall, "", "", std::nullopt, &files);
    // The plot numbers the starts through all files, in the order given.
    std::vector<StartRecord> numbered = all;
    for (size_t i = 0; i < numbered.size(); ++i)
        numbered[i].number = static_cast<int>(i + 1);
    const std::string title =
        TtffPlot::Title(std::string("Fixora start-test logs"), header.mode, overall.n);
    // The logs keep neither a date nor a port; their times are whole seconds.
    const std::string subtitle = TtffPlot::Subtitle(std::nullopt, std::nullopt, std::nullopt,
                                                    "TTFF in whole seconds as logged");
    written = WriteReports(none, svg, header, numbered, overall, title, subtitle, std::nullopt) &&
              written;
    written =
        WriteHtml(html,
                  [&] {
                      const TtffPlot::Input plot{title, numbered, overall, std::nullopt, subtitle};
                      return HtmlReport::Campaign(HtmlReport::Made::Now("summarize", values),
                                                  header, all, overall, &files,
                                                  TtffPlot::Svg(plot));
                  }) &&
        written;
    if (g_stop.load() != 0)
        return 128 + g_stop.load();
    if (!readable || !written)
        return kExitFailure;
    return WithinLimits(limits, overall) ? kExitOk : kExitLimits;
}
