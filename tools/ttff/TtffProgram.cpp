#include "tools/ttff/TtffProgram.h"

#include "gps/ReceiverFamily.h"
#include "platform/FixoraConfig.h"
#include "tools/OptionTable.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/CompareCommand.h"
#include "tools/ttff/OtherReaders.h"
#include "tools/ttff/StartCampaign.h"
#include "tools/ttff/StartLogReader.h"
#include "tools/ttff/TtffLink.h"
#include "tools/ttff/TtffPlot.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kProgram = "fixora-ttff";
// How long "auto" listens for a receiver family before it falls back to the handset's.
constexpr double kDetectSeconds = 5.0;
constexpr int kBauds[] = {4800, 9600, 19200, 38400, 57600, 115200};

std::atomic<int> g_stop{0};

extern "C" void OnStopSignal(int signal) {
    g_stop.store(signal);
}

const OptionTable& RunOptions() {
    static const OptionTable table({
        {"port", "PORT",
         "COM0: to COM14: (by the port map), a device path or tcp://HOST:PORT; required"},
        {"baud", "BAUD", "line speed, 4800 to 115200 (default 57600)"},
        {"protocol", "NAME",
         "psrf, pmtk, ubx, pair or auto (default: the settings' protocol,\n"
         "psrf unless set)"},
        {"talkers", "WHICH", "GP: only $GPGGA is read (default); any: every talker's GGA"},
        {"mode", "MODE", "hot, warm, cold or clear; required"},
        {"count", "N", "number of starts (default 10)"},
        {"timeout", "S", "a start without a fix within S seconds is a timeout (default 300)"},
        {"min-ttff", "S",
         "a fix sooner than S seconds after the command does not count\n"
         "(default 1, as on the Settings page)"},
        {"settle", "S", "seconds between a start's end and the next command (default 0)"},
        {"csv", "FILE", "one row per start, written as each start ends"},
        {"json", "FILE", "the starts and the summary as JSON"},
        {"svg", "FILE", "TTFF per start and their distribution, as an SVG plot"},
        {"max-p95", "S", "exit status 3 when the 95th percentile TTFF is above S seconds"},
        {"max-timeouts", "N", "exit status 3 when more than N starts time out"},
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
    "  --help, -h   this text\n"
    "  --version    the version\n";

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

// A decimal number of seconds (or a count) within bounds, or a message naming the option.
std::optional<double> Number(const OptionTable::Values& values, const char* name, double min,
                             double max, std::string& error) {
    const std::string text = values.Get(name);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        std::ostringstream why;
        why << "--" << name << " wants a number from " << min << " to " << max << ", not \"" << text
            << "\"";
        error = why.str();
        return std::nullopt;
    }
    return value;
}

std::optional<long long> Whole(const OptionTable::Values& values, const char* name, long long min,
                               long long max, std::string& error) {
    const std::string text = values.Get(name);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        error = "--" + std::string(name) + " wants a whole number from " + std::to_string(min) +
                " to " + std::to_string(max) + ", not \"" + text + "\"";
        return std::nullopt;
    }
    return value;
}

struct Limits {
    std::optional<double> maxP95S;
    std::optional<long long> maxTimeouts;
};

bool ReadLimits(const OptionTable::Values& values, Limits& limits, std::string& error) {
    if (values.Has("max-p95")) {
        limits.maxP95S = Number(values, "max-p95", 0, 1e7, error);
        if (!limits.maxP95S)
            return false;
    }
    if (values.Has("max-timeouts")) {
        limits.maxTimeouts = Whole(values, "max-timeouts", 0, 1'000'000'000, error);
        if (!limits.maxTimeouts)
            return false;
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
    return within;
}

// An output file, opened before any work so that a wrong path fails at once.
class Output {
public:
    bool Open(const OptionTable::Values& values, const char* option) {
        if (!values.Has(option))
            return true;
        m_path = values.Get(option);
        // Opened without waiting, so that a FIFO nobody reads fails here instead of hanging
        // the campaign before its first start; a reader that is there keeps it blocking.
        const int fd =
            ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        if (!m_file) {
            Complain("cannot write " + m_path + ": " + std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        return true;
    }
    ~Output() { Close(); }
    std::FILE* File() const { return m_file; }
    // Writes text; false, with a message the first time, when the file takes it no more.
    bool Write(const std::string& text) {
        if (!m_file)
            return true;
        if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
            std::fflush(m_file) != 0)
            return Failed();
        return true;
    }
    bool Failed() {
        if (!m_failed)
            Complain("cannot write " + m_path + ": " + std::strerror(errno));
        m_failed = true;
        return false;
    }
    bool Close() {
        if (!m_file)
            return !m_failed;
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok ? !m_failed : Failed();
    }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};

// A log's whole text; false, with a message, when it cannot be read. A FIFO without a writer
// reads as empty instead of waiting for one; a directory is refused.
bool ReadWhole(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        error = EISDIR;
    if (fd >= 0 && error == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                content.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno == EAGAIN) {
                break;
            } else if (errno != EINTR) {
                error = errno;
                break;
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        Complain("cannot read " + path + ": " + std::strerror(error));
    return error == 0;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A file that reaches its size limit, or a reader of standard output that went away, is a
    // failed write to report, not a reason to die with the starts unwritten.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// Writes the JSON and the SVG; false when one of them could not be written.
bool WriteReports(Output& json, Output& svg, const CampaignHeader& header,
                  const std::vector<StartRecord>& starts, const CampaignSummary& summary,
                  const std::string& title, std::optional<double> timeoutS) {
    bool ok = true;
    if (json.File() && !CampaignReport::WriteJson(json.File(), header, starts, summary))
        ok = json.Failed();
    ok = json.Close() && ok;
    if (svg.File()) {
        TtffPlot::Input plot{title, starts, summary, timeoutS};
        ok = svg.Write(TtffPlot::Svg(plot)) && ok;
    }
    return svg.Close() && ok;
}

// What a run's command line asks for, once every value has been checked.
struct RunRequest {
    StartCampaign::Settings settings;
    std::string protocolName; // as the settings spell it; "auto" included
    int baud = 57600;
    int retries = TtffLink::kReopenTries;
    Limits limits;
};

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
    const std::string talkers =
        FixoraConfig::TalkersValue(values.Get("talkers", config.NmeaTalkers()));
    if (talkers.empty()) {
        error = "--talkers wants GP or any, not \"" + values.Get("talkers") + "\"";
        return false;
    }
    settings.anyTalker = talkers == "any";

    if (values.Has("baud")) {
        const auto given = Whole(values, "baud", 0, 1'000'000, error);
        if (!given || std::find(std::begin(kBauds), std::end(kBauds), *given) == std::end(kBauds)) {
            error = "--baud wants 4800, 9600, 19200, 38400, 57600 or 115200, not \"" +
                    values.Get("baud") + "\"";
            return false;
        }
        request.baud = static_cast<int>(*given);
    }
    auto number = [&](const char* name, double fallback, double min, double max) {
        return values.Has(name) ? Number(values, name, min, max, error) : fallback;
    };
    auto whole = [&](const char* name, long long fallback, long long min) {
        return values.Has(name) ? Whole(values, name, min, 1'000'000, error)
                                : std::optional<long long>(fallback);
    };
    const auto count = whole("count", 10, 1);
    const auto timeout = number("timeout", 300, 0.001, 1e7);
    const auto minTtff = number("min-ttff", 1, 0, 1e7);
    const auto settle = number("settle", 0, 0, 1e7);
    const auto retries = whole("retries", TtffLink::kReopenTries, 0);
    if (!count || !timeout || !minTtff || !settle || !retries ||
        !ReadLimits(values, request.limits, error))
        return false;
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

} // namespace

std::string TtffProgram::RunHelp() {
    return "usage: fixora-ttff run --port PORT --mode MODE [OPTION...]\n"
           "Restarts the receiver on PORT COUNT times in MODE and measures each time to first\n"
           "fix: from the moment the restart command has left the port to the arrival of the\n"
           "first GGA with fix quality 1, 2 or 6 at least --min-ttff later. Prints a summary\n"
           "at the end. Ctrl-C ends the campaign and writes the starts done so far.\n\n" +
           RunOptions().HelpText() +
           "\nExit status: 0 done within the limits, 3 a limit broken (or another program had\n"
           "the port open), 1 a runtime failure (port, files), 2 a bad command line, 130 after\n"
           "Ctrl-C.\n";
}

std::string TtffProgram::SummarizeHelp() {
    return "usage: fixora-ttff summarize [OPTION...] FILE...\n"
           "Reads start-test logs of the Settings page (QYM_GPS_NAV_INIT_{HS,WS,CS,CM}_*.txt,\n"
           "lines \"NNN hh:mm:ss\") and prints the summary of each file and of all of them.\n"
           "The mode is taken from the file's name. A line that cannot be read is named and\n"
           "skipped.\n\n" +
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
    if (command == "--version") {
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

    const std::string port = values.Get("port");
    if (TtffLink::DeviceFor(port, error).empty()) {
        // A port that names no device cannot be opened: a runtime failure, like a missing one.
        Complain(error);
        return kExitFailure;
    }

    Output csv, json, svg;
    if (!csv.Open(values, "csv") || !json.Open(values, "json") || !svg.Open(values, "svg"))
        return kExitFailure;
    CatchStopSignals();

    TtffLink link(port, request.baud, request.retries);
    if (!link.Open(error)) {
        Complain(error);
        return kExitFailure;
    }
    // Readers that took no lock are looked for before each start, and named in the reports.
    OtherReaders readers(link.Device());
    StartCampaign::Settings watched = settings;
    watched.beforeStart = [&readers](int start) { readers.Look(start); };
    StartCampaign campaign(link, std::move(watched), g_stop);
    if (request.protocolName == "auto") {
        const auto found = campaign.DetectProtocol(kDetectSeconds);
        if (found) {
            campaign.SetProtocol(*found);
        } else {
            Complain("no receiver family recognised within " +
                     CampaignReport::NumberText(kDetectSeconds, 0) + " s; using psrf");
        }
    } else {
        campaign.SetProtocol(*ReceiverFamily::FromName(request.protocolName));
    }

    bool written = csv.Write(CampaignReport::CsvHeader());
    const StartCampaign::End end = campaign.Run([&](const StartRecord& start) {
        written = csv.Write(CampaignReport::CsvRow(start)) && written;
    });
    if (settings.progress && settings.progressIsTerminal)
        std::fputs("\r\033[K", stderr); // the line of a start that did not finish

    const std::vector<StartRecord>& starts = campaign.Starts();
    const CampaignSummary summary = CampaignSummary::Of(starts);
    CampaignHeader header;
    header.port = port;
    header.baud = request.baud;
    header.protocol = starts.empty() ? request.protocolName : *starts.front().protocol;
    header.versionText = campaign.VersionText();
    header.mode = std::string(ReceiverFamily::RestartModeName(settings.mode));
    header.ended = end == StartCampaign::End::Done          ? "done"
                   : end == StartCampaign::End::Interrupted ? "interrupted"
                                                            : "port lost";
    header.warnings = readers.Warnings();
    std::fputs(CampaignReport::SummaryText(*header.mode, summary).c_str(), stdout);
    for (const std::string& warning : header.warnings)
        std::printf("warning: %s\n", warning.c_str());
    std::fflush(stdout);
    written = csv.Close() && written;
    written = WriteReports(json, svg, header, starts, summary,
                           TtffPlot::Title(header.versionText, header.mode, summary.n),
                           settings.timeoutS) &&
              written;

    if (end == StartCampaign::End::Interrupted) {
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
    Output json, svg;
    if (!json.Open(values, "json") || !svg.Open(values, "svg"))
        return kExitFailure;

    bool readable = true;
    std::vector<LogReport> files;
    std::vector<StartRecord> all;
    for (const std::string& path : values.Operands()) {
        std::string content;
        if (!ReadWhole(path, content)) {
            readable = false;
            continue;
        }
        StartLogReader::Log log = StartLogReader::Parse(path, content);
        for (const auto& bad : log.badLines)
            Complain(path + ":" + std::to_string(bad.line) +
                     ": not a line \"NNN hh:mm:ss\", skipped: \"" + bad.text + "\"");
        if (!log.mode)
            Complain(path + ": the name does not say the mode (QYM_GPS_NAV_INIT_HS_, _WS_, "
                            "_CS_ or _CM_)");
        LogReport file{path, log.mode, log.starts, CampaignSummary::Of(log.starts)};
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

    bool written = true;
    if (json.File() && !CampaignReport::WriteJson(json.File(), header, all, overall, &files))
        written = json.Failed();
    written = json.Close() && written;
    // The plot numbers the starts through all files, in the order given.
    std::vector<StartRecord> numbered = all;
    for (size_t i = 0; i < numbered.size(); ++i)
        numbered[i].number = static_cast<int>(i + 1);
    Output none;
    written =
        WriteReports(none, svg, header, numbered, overall,
                     TtffPlot::Title(std::string("Fixora start-test logs"), header.mode, overall.n),
                     std::nullopt) &&
        written;
    if (!readable || !written)
        return kExitFailure;
    return WithinLimits(limits, overall) ? kExitOk : kExitLimits;
}
