/*
 * Builds a self-contained HTML page for one campaign, a set of logs or a comparison of two
 * campaigns. Campaign and Comparison each assemble a body from small helpers for facts, summary
 * columns, start rows and the figure, then pass it to Page for the surrounding document. Some
 * helpers take plain text and escape it, while others insert ready HTML as it stands, so a change
 * must keep track of which kind of string it holds. A value that is absent becomes a dash, an
 * italic note or a row or column left out.
 */
#include "tools/ttff/HtmlReport.h"

#include "tools/cli/MarkupText.h"

#include "tools/cli/SampleStatistics.h"
#include "tools/ttff/BootstrapInterval.h"
#include "tools/ttff/TtffPlot.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unistd.h>

namespace {

// The page's whole style. Screen: a column of readable width. Print: A4 portrait, the plot
// as wide as the page, the tables allowed to wrap any long text (a file name, a version text)
// so that nothing runs off the paper, the header row repeated on every page of a long table.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Helvetica, Arial, sans-serif; font-size: 14px; color: #222;
       background: #fff; margin: 24px auto; max-width: 980px; padding: 0 16px; line-height: 1.35; }
h1 { font-size: 22px; margin: 0 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 17px; margin: 22px 0 8px; border-bottom: 1px solid #bbb; padding-bottom: 2px; }
h3 { font-size: 14px; margin: 14px 0 6px; overflow-wrap: anywhere; }
p { margin: 4px 0; }
.made { color: #555; margin: 0 0 10px; }
table { border-collapse: collapse; margin: 0 0 8px; max-width: 100%; }
th, td { border: 1px solid #c8c8c8; padding: 3px 8px; text-align: left; vertical-align: top; }
table.facts td, table.summary thead th { overflow-wrap: anywhere; }
thead th, tbody th { background: #f1f1f1; font-weight: 600; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
td.num { white-space: nowrap; }
table.facts th { width: 10em; }
tr.timeout td { background: #fde9e9; }
tr.failed td, tr.unconfirmed td { background: #ededed; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 12.5px; overflow-wrap: anywhere; }
.warning { border: 2px solid #d62728; background: #fff3f3; padding: 6px 10px; margin: 8px 0; }
.verdict { font-size: 16px; font-weight: 600; padding: 8px 12px; margin: 8px 0;
           border-left: 6px solid #888; background: #f5f5f5; overflow-wrap: anywhere; }
.verdict.slower { border-color: #d62728; }
.verdict.faster { border-color: #2ca02c; }
figure { margin: 0; }
figure svg { display: block; width: 100%; height: auto; max-width: 960px; }
@page { size: A4 portrait; margin: 14mm 12mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 9pt; }
  h1 { font-size: 15pt; }
  h2 { font-size: 12pt; break-after: avoid; }
  h3 { break-after: avoid; }
  code { font-size: 8.5pt; }
  th, td { padding: 1pt 4pt; }
  figure, tr, table.facts, table.summary, .verdict { break-inside: avoid; }
  figure svg { max-width: 100%; }
  thead { display: table-header-group; }
}
)";

std::string Esc(std::string_view text) {
    return HtmlReport::Escaped(text);
}

// Gives HTML: the text is escaped, but missing is inserted as it stands and so has to be a fixed
// phrase from the code. An empty text counts as absent.
std::string Or(const std::optional<std::string>& text, const char* missing) {
    return text && !text->empty() ? Esc(*text) : std::string("<i>") + missing + "</i>";
}

std::string UtcText(int64_t ms) {
    // "2026-12-24T10:00:00.123Z" as people read it: "2026-12-24 10:00:00.123 UTC".
    std::string text = CampaignReport::UtcText(ms);
    // Index 10 is the T, as the date before it takes characters 0 to 9; the Z at the end becomes
    // the space before UTC.
    text[10] = ' ';
    text.back() = ' ';
    return text + "UTC";
}

// Takes milliseconds: 40250 gives "40.25 s". The result is HTML, because an absent value is a dash
// entity, and escaping it again would show the entity's letters.
std::string Seconds(std::optional<double> ms) {
    return ms ? CampaignReport::NumberText(*ms / 1000.0, 2) + " s" : std::string("&ndash;");
}

std::string Metres(std::optional<double> m) {
    return m ? CampaignReport::NumberText(*m, 1) + " m" : std::string("&ndash;");
}

// Inserts html unchanged, so text from a report has to be escaped by the caller. The num class
// aligns numbers to the right and keeps them on one line.
std::string Cell(const std::string& html, bool number = false) {
    return number ? "<td class=\"num\">" + html + "</td>" : "<td>" + html + "</td>";
}

std::string Fact(const char* name, const std::string& html) {
    return std::string("<tr><th scope=\"row\">") + name + "</th><td>" + html + "</td></tr>\n";
}

// One argument as a shell would need it, so that the command line can be typed again.
std::string ShellWord(const std::string& word) {
    // An empty argument must be quoted, or it would vanish from the line. The list names the
    // characters that need no quotes; a word with a character outside it, such as a space or a
    // dollar sign, is quoted whole.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW"
                                                "XYZ0123456789-_=.,:/+@%") == std::string::npos)
        return word;
    // Within single quotes a shell takes everything literally except the single quote itself. That
    // one closes the quotes, adds an escaped quote and opens them again, so it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The shell quoting is applied word by word to the plain text, and the HTML escaping once to the
// finished line. The other way round, the ampersands and semicolons of entities would be taken for
// characters that need shell quotes.
std::string CommandLine(const HtmlReport::Made& made) {
    std::string line = "fixora-ttff " + made.command;
    for (const auto& [name, value] : made.options) {
        line += " --" + name;
        // An option without a value, such as a flag, is shown by its name alone.
        if (!value.empty())
            line += " " + ShellWord(value);
    }
    for (const std::string& operand : made.operands)
        line += " " + ShellWord(operand);
    return "<code>" + Esc(line) + "</code>";
}

// The title comes as plain text and is escaped here, whereas body must be finished HTML. The
// policy in the head forbids loading by default, and its exception for inline styles is what lets
// the page's own style element take effect.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           // Nothing is loaded from anywhere and nothing runs: the page is all there is.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"fixora-ttff " +
           Esc(CampaignReport::Version()) + "\">\n<title>" + Esc(title) + "</title>\n<style>" +
           kStyle + "</style>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

std::string MadeLine(const HtmlReport::Made& made) {
    return "<p class=\"made\">Written by fixora-ttff " + Esc(CampaignReport::Version()) + " on " +
           (made.host.empty() ? std::string("an unnamed host") : Esc(made.host)) + ", " +
           UtcText(made.utcMs) + "</p>\n";
}

// The plot inside the page: the tool's SVG without its XML declaration, which HTML has no
// use for.
std::string Figure(const std::string& svg, const std::string& label) {
    // A view, so that trimming the front copies nothing; it stays valid because svg outlives it.
    std::string_view body = svg;
    if (body.starts_with("<?xml")) {
        const size_t end = body.find("?>");
        // A declaration that never ends leaves no point at which the drawing could begin, so the
        // whole text is dropped; otherwise the cut falls just behind the two characters that close
        // it.
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 2);
        while (!body.empty() && (body.front() == '\n' || body.front() == ' '))
            body.remove_prefix(1);
    }
    // The label is plain text and is escaped. The drawing has to stay markup, so it is only made
    // valid UTF-8, and text inside it must have been escaped when it was drawn.
    return "<figure id=\"plot\" role=\"img\" aria-label=\"" + Esc(label) + "\">\n" +
           HtmlReport::ValidUtf8(body) + "</figure>\n";
}

// One column of a summary table: a campaign, a log or one side of a comparison.
struct SummaryColumn {
    // Inserted into the heading unescaped, which lets a column for a log carry a code element;
    // whoever sets it escapes the path.
    std::string label; // HTML
    int n = 0, fixes = 0, timeouts = 0, failures = 0;
    // Filled by FromSide and left empty by FromSummary. SummaryTable decides by it whether there
    // is a row for unconfirmed starts.
    std::optional<int> unconfirmed;
    std::optional<double> minMs, medianMs, meanMs, p90Ms, p95Ms, maxMs, stdevMs;
    // These and the accuracy values below are set by FromSummary alone, since a side of a
    // comparison brings no positions.
    std::optional<double> spreadMedianM, spreadP95M;
    std::optional<double> cep50M, cep95M, drms2M, ttaMedianMs, ttaP95Ms;
    std::optional<int> ttaCount; // with --accuracy
};

SummaryColumn FromSummary(std::string label, const CampaignSummary& s) {
    SummaryColumn c;
    c.label = std::move(label);
    c.n = s.n;
    c.fixes = s.fixes;
    c.timeouts = s.timeouts;
    c.failures = s.failures;
    c.minMs = s.minMs;
    c.medianMs = s.medianMs;
    c.meanMs = s.meanMs;
    c.p90Ms = s.p90Ms;
    c.p95Ms = s.p95Ms;
    c.maxMs = s.maxMs;
    c.stdevMs = s.stdevMs;
    c.spreadMedianM = s.spreadMedianM;
    c.spreadP95M = s.spreadP95M;
    c.cep50M = s.cep50M;
    c.cep95M = s.cep95M;
    c.drms2M = s.drms2M;
    c.ttaMedianMs = s.ttaMedianMs;
    c.ttaP95Ms = s.ttaP95Ms;
    // The count is copied only when a limit was in force. That keeps "measured and never reached",
    // shown as 0, apart from "not measured", shown as a dash or by leaving the rows out.
    if (s.accuracyM)
        c.ttaCount = s.ttaCount;
    return c;
}

// A side of a comparison holds its TTFFs, not its positions: the same statistics of them.
SummaryColumn FromSide(std::string label, const CampaignComparison::Side& side) {
    // The percentiles below need ascending values, and the side is const, so a copy is sorted.
    std::vector<double> sorted = side.ttffMs;
    std::sort(sorted.begin(), sorted.end());
    SummaryColumn c;
    c.label = std::move(label);
    c.n = side.starts;
    c.fixes = side.fixes;
    c.timeouts = side.timeouts;
    c.failures = side.failures;
    c.unconfirmed = side.unconfirmed;
    // The 0th and 100th percentiles serve as minimum and maximum, which spares a check for a side
    // without TTFFs. The median and p95 are taken from the side itself and not computed again, so
    // the table shows the figures the comparison was made with.
    c.minMs = SampleStatistics::Percentile(sorted, 0);
    c.medianMs = side.medianMs;
    c.meanMs = SampleStatistics::Mean(sorted);
    c.p90Ms = SampleStatistics::Percentile(sorted, 90);
    c.p95Ms = side.p95Ms;
    c.maxMs = SampleStatistics::Percentile(sorted, 100);
    c.stdevMs = SampleStatistics::SampleStdev(sorted);
    return c;
}

// Lays the statistics out as rows and the campaigns as columns. It needs at least one column,
// because the first is asked whether unconfirmed starts are known.
std::string SummaryTable(const std::vector<SummaryColumn>& columns, bool positions) {
    std::string html = "<table class=\"summary\" id=\"summary\">\n<thead><tr><th></th>";
    for (const SummaryColumn& c : columns)
        html += "<th class=\"num\" scope=\"col\">" + c.label + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    // Appends one row, calling value once for each column. What value returns goes in as HTML, so
    // it can be a number or a dash entity.
    const auto row = [&](const char* name, auto value) {
        html += std::string("<tr><th scope=\"row\">") + name + "</th>";
        for (const SummaryColumn& c : columns)
            html += Cell(value(c), true);
        html += "</tr>\n";
    };
    row("starts", [](const SummaryColumn& c) { return std::to_string(c.n); });
    row("fixes", [](const SummaryColumn& c) { return std::to_string(c.fixes); });
    row("timeouts", [](const SummaryColumn& c) { return std::to_string(c.timeouts); });
    row("failures", [](const SummaryColumn& c) { return std::to_string(c.failures); });
    // The first column answers for all of them: the row dereferences the count in each column, so
    // columns with and without one must not be mixed in a table.
    if (columns.front().unconfirmed)
        row("unconfirmed", [](const SummaryColumn& c) { return std::to_string(*c.unconfirmed); });
    row("TTFF min", [](const SummaryColumn& c) { return Seconds(c.minMs); });
    row("median", [](const SummaryColumn& c) { return Seconds(c.medianMs); });
    row("mean", [](const SummaryColumn& c) { return Seconds(c.meanMs); });
    row("p90", [](const SummaryColumn& c) { return Seconds(c.p90Ms); });
    row("p95", [](const SummaryColumn& c) { return Seconds(c.p95Ms); });
    row("max", [](const SummaryColumn& c) { return Seconds(c.maxMs); });
    row("stdev", [](const SummaryColumn& c) { return Seconds(c.stdevMs); });
    // Decided by the caller and not by the columns; when it is true, a column without positions
    // shows dashes.
    if (positions) {
        row("first fixes from their median position: median",
            [](const SummaryColumn& c) { return Metres(c.spreadMedianM); });
        row("p95", [](const SummaryColumn& c) { return Metres(c.spreadP95M); });
    }
    // Unlike the row for unconfirmed starts, the accuracy rows appear as soon as one column has a
    // value. One log measured against a known position is then enough, and the other columns show
    // dashes.
    const auto any = [&columns](auto has) {
        return std::any_of(columns.begin(), columns.end(), has);
    };
    if (any([](const SummaryColumn& c) { return c.cep50M.has_value(); })) {
        row("first fixes from the truth: CEP50",
            [](const SummaryColumn& c) { return Metres(c.cep50M); });
        row("CEP95", [](const SummaryColumn& c) { return Metres(c.cep95M); });
        row("2DRMS", [](const SummaryColumn& c) { return Metres(c.drms2M); });
    }
    // Asks for the count and not for the median, so a campaign in which no start reached the limit
    // still shows that 0 did.
    if (any([](const SummaryColumn& c) { return c.ttaCount.has_value(); })) {
        row("time to accuracy: reached", [](const SummaryColumn& c) {
            return c.ttaCount ? std::to_string(*c.ttaCount) : "&ndash;";
        });
        row("median", [](const SummaryColumn& c) { return Seconds(c.ttaMedianMs); });
        row("p95", [](const SummaryColumn& c) { return Seconds(c.ttaP95Ms); });
    }
    return html + "</tbody>\n</table>\n";
}

// The starts' columns as people read them; a column no start has a value in is left out (a
// log of the Settings page has no positions).
struct StartColumn {
    // Written into the table as it stands, as some headings contain a degree entity.
    const char* heading;
    bool number;
    // Gives plain text, which StartsTable escapes, or nothing when the start lacks the value.
    // Being a plain function pointer, it takes lambdas without captures only.
    std::optional<std::string> (*value)(const StartRecord&);
};

// Keeps an absent value absent instead of turning it into text; StartsTable relies on that to find
// columns nobody has a value in.
template <class T> std::optional<std::string> WholeText(const std::optional<T>& v) {
    return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
}

std::optional<std::string> NumberOf(const std::optional<double>& v, int decimals) {
    return v ? std::optional<std::string>(CampaignReport::NumberText(*v, decimals)) : std::nullopt;
}

// The order here is the order of the columns on the page. StartsTable recognises "n" and "result"
// by their headings, so renaming either means changing the test there too.
constexpr StartColumn kStartColumns[] = {
    {"n", true, [](const StartRecord& s) { return WholeText(std::optional<int>(s.number)); }},
    {"mode", false, [](const StartRecord& s) { return s.ModeName(); }},
    {"family", false, [](const StartRecord& s) { return s.protocol; }},
    {"command sent (UTC)", false,
     [](const StartRecord& s) {
         if (!s.sentUtcMs)
             return std::optional<std::string>();
         // The heading already says UTC, so the T becomes a space and the Z is dropped:
         // "2026-12-24 10:00:00.123".
         std::string text = CampaignReport::UtcText(*s.sentUtcMs);
         text[10] = ' ';
         text.pop_back();
         return std::optional<std::string>(text);
     }},
    {"result", false,
     [](const StartRecord& s) {
         return std::optional<std::string>(StartRecord::ResultName(s.result));
     }},
    {"TTFF (s)", true,
     [](const StartRecord& s) {
         // Three decimals keep the full millisecond, where the summary rounds to two: 40253 ms is
         // 40.253 here and 40.25 there.
         return s.ttffMs ? std::optional<std::string>(CampaignReport::NumberText(
                               static_cast<double>(*s.ttffMs) / 1000.0, 3))
                         : std::nullopt;
     }},
    {"fix quality", true, [](const StartRecord& s) { return WholeText(s.fixQuality); }},
    {"satellites", true, [](const StartRecord& s) { return WholeText(s.satellitesUsed); }},
    {"HDOP", true, [](const StartRecord& s) { return NumberOf(s.hdop, 2); }},
    {"latitude (&deg;)", true, [](const StartRecord& s) { return NumberOf(s.latitude, 7); }},
    {"longitude (&deg;)", true, [](const StartRecord& s) { return NumberOf(s.longitude, 7); }},
    {"error horizontal (m)", true, [](const StartRecord& s) { return NumberOf(s.errorHM, 2); }},
    {"error vertical (m)", true, [](const StartRecord& s) { return NumberOf(s.errorVM, 2); }},
    {"time to accuracy (s)", true,
     [](const StartRecord& s) {
         return s.ttaMs ? std::optional<std::string>(
                              CampaignReport::NumberText(static_cast<double>(*s.ttaMs) / 1000.0, 3))
                        : std::nullopt;
     }},
};

std::string StartsTable(const std::vector<StartRecord>& starts, const std::string& id) {
    // Holds pointers into kStartColumns, which lasts as long as the program.
    std::vector<const StartColumn*> shown;
    for (const StartColumn& column : kStartColumns) {
        // These two are shown even for an empty list, so the table keeps its heading row when
        // there are no starts.
        const bool always =
            std::string_view(column.heading) == "n" || std::string_view(column.heading) == "result";
        if (always || std::any_of(starts.begin(), starts.end(), [&](const StartRecord& s) {
                return column.value(s).has_value();
            }))
            shown.push_back(&column);
    }
    std::string html = "<table class=\"starts\" id=\"" + Esc(id) + "\">\n<thead><tr>";
    for (const StartColumn* column : shown)
        html += std::string("<th scope=\"col\"") + (column->number ? " class=\"num\"" : "") + ">" +
                column->heading + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const StartRecord& s : starts) {
        // The result's name doubles as the row's class. The style sheet colours the classes
        // timeout, failed and unconfirmed, so a name changed in StartRecord has to be changed
        // there as well.
        html += std::string("<tr class=\"") + StartRecord::ResultName(s.result) + "\">";
        for (const StartColumn* column : shown) {
            // The column may be here for the sake of another start, so this one can still lack a
            // value and then gets a dash.
            const auto value = column->value(s);
            html += Cell(value ? Esc(*value) : std::string("&ndash;"), column->number);
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// Gives an empty string for a campaign that ended as "done" and has no warnings, so the page then
// shows no box at all. The note about an early end comes first, since it says how many starts the
// numbers rest on.
std::string Warnings(const std::vector<std::string>& warnings, const std::string& ended,
                     size_t starts) {
    std::string html;
    if (ended != "done")
        html += "<p class=\"warning\">The campaign ended early (" + Esc(ended) + ") after " +
                std::to_string(starts) + (starts == 1 ? " start" : " starts") + ".</p>\n";
    for (const std::string& warning : warnings)
        html += "<p class=\"warning\">Warning: " + Esc(warning) + "</p>\n";
    return html;
}

// Looks for the smallest and largest time instead of taking the first and last start, so the list
// need not be in order of time and starts without a time do no harm.
std::string SentRange(const std::vector<StartRecord>& starts) {
    std::optional<int64_t> first, last;
    for (const StartRecord& s : starts) {
        if (!s.sentUtcMs)
            continue;
        // On the first start with a time, value_or supplies that same time, so both ends begin
        // there and only widen afterwards.
        first = std::min(first.value_or(*s.sentUtcMs), *s.sentUtcMs);
        last = std::max(last.value_or(*s.sentUtcMs), *s.sentUtcMs);
    }
    if (!first)
        return {};
    // A single time is shown once and not as a range from itself to itself.
    return *first == *last ? UtcText(*first) : UtcText(*first) + " to " + UtcText(*last);
}

} // namespace

HtmlReport::Made HtmlReport::Made::Now(std::string command, const OptionTable::Values& values) {
    Made made;
    made.command = std::move(command);
    // The order given is kept because it can carry meaning: of two --port options in compare, the
    // first is BASE's and the second NEW's.
    for (const OptionTable::Values::Given& given : values.InOrder())
        made.options.emplace_back(given.name, given.value);
    made.operands = values.Operands();
    made.utcMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // The buffer starts as zeros and its last byte is withheld from gethostname, so the name is
    // terminated even when it is cut short. If the call fails, host stays empty and the page says
    // the host is unnamed.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        made.host = host;
    return made;
}

// For text that is already markup and must keep its tags, such as the plot; plain text goes
// through Escaped instead.
std::string HtmlReport::ValidUtf8(std::string_view text) {
    return MarkupText::Valid(text);
}

std::string HtmlReport::Escaped(std::string_view text) {
    return MarkupText::Escaped(text);
}

// Serves two callers, told apart by files: null stands for one receiver's campaign, with rows for
// port, family, version and ending; otherwise the page lists the logs and leaves those rows out.
// The starts and summary given cover the whole, while each LogReport brings its own.
std::string HtmlReport::Campaign(const Made& made, const CampaignHeader& header,
                                 const std::vector<StartRecord>& starts,
                                 const CampaignSummary& summary,
                                 const std::vector<LogReport>* files, const std::string& svg) {
    const std::string mode = header.mode ? *header.mode + " start" : std::string("mixed modes");
    // With logs the title says so; otherwise it is the receiver's version text, or a stand-by
    // phrase when that is absent or empty. It stays plain text here, because the heading, the
    // figure's label and Page each escape it.
    const std::string title = files ? "Start-test logs \u00b7 " + mode
                              : header.versionText && !header.versionText->empty()
                                  ? *header.versionText + " \u00b7 " + mode
                                  : "Receiver unknown \u00b7 " + mode;
    std::string body = "<h1>" + Esc(title) + "</h1>\n" + MadeLine(made);
    body += Warnings(header.warnings, header.ended, starts.size());

    body += "<h2>Campaign</h2>\n<table class=\"facts\" id=\"header\">\n";
    if (!files) {
        std::string port = Or(header.port, "none");
        if (header.baud)
            port += ", " + std::to_string(*header.baud) + " baud";
        body += Fact("Port", port);
        body += Fact("Receiver family", Or(header.protocol, "unknown"));
        body += Fact("Receiver version", Or(header.versionText, "not reported by the receiver"));
    }
    body += Fact("Mode", Or(header.mode, "mixed"));
    if (const std::string sent = SentRange(starts); !sent.empty())
        body += Fact("Commands sent", sent);
    if (!files)
        body += Fact("Ended", Esc(header.ended));
    // The time to accuracy is nested under the known position, as a limit means nothing without a
    // point to measure from. A limit of 5 m held for 10 s reads "within 5 m for 10 s"; a hold that
    // was not given reads as 0 s.
    if (header.truth) {
        std::string truth = CampaignReport::NumberText(header.truth->latitudeDeg, 8) + "&deg;, " +
                            CampaignReport::NumberText(header.truth->longitudeDeg, 8) + "&deg;";
        if (header.truth->heightMslM)
            truth += ", " + CampaignReport::NumberText(*header.truth->heightMslM, 3) +
                     " m above mean sea level";
        body += Fact("Known position", truth);
        if (header.accuracyM)
            body += Fact("Time to accuracy",
                         "within " + CampaignReport::NumberText(*header.accuracyM, 3) + " m for " +
                             CampaignReport::NumberText(header.holdS.value_or(0), 3) + " s");
    }
    if (files) {
        std::string list;
        for (const LogReport& file : *files)
            list += (list.empty() ? "" : "<br>") + ("<code>" + Esc(file.path) + "</code>");
        body += Fact("Logs", list.empty() ? "<i>none</i>" : list);
    }
    body += Fact("Host", made.host.empty() ? "<i>unnamed</i>" : Esc(made.host));
    body += Fact("Report written", UtcText(made.utcMs));
    body += Fact("Command", CommandLine(made));
    body += "</table>\n";

    // Taken from the overall summary, so one log with positions brings the rows in for all
    // columns.
    const bool positions = summary.spreadMedianM.has_value();
    std::vector<SummaryColumn> columns;
    // A column for each log makes sense from two logs on; with a single one it would repeat the
    // total.
    if (files && files->size() > 1)
        for (const LogReport& file : *files)
            columns.push_back(FromSummary("<code>" + Esc(file.path) + "</code>", file.summary));
    // The total comes last. Its label depends on what was added before: "all logs" after columns
    // of single logs, "log" when there was just one, and "campaign" without files.
    columns.push_back(FromSummary(!columns.empty() ? "all logs"
                                  : files          ? "log"
                                                   : "campaign",
                                  summary));
    body += "<h2>Summary</h2>\n" + SummaryTable(columns, positions);

    body += "<h2>Plot</h2>\n" + Figure(svg, title);

    body += "<h2>Starts</h2>\n";
    // Several logs get a table each, with ids starts-1, starts-2 and so on, as an id may occur
    // only once in a page; a single list keeps the plain id.
    if (files && files->size() > 1) {
        for (size_t i = 0; i < files->size(); ++i)
            body += "<h3><code>" + Esc((*files)[i].path) + "</code></h3>\n" +
                    StartsTable((*files)[i].starts, "starts-" + std::to_string(i + 1));
    } else {
        body += StartsTable(starts, "starts");
    }
    return Page("fixora-ttff: " + title, body);
}

// Takes a finished Result and computes no test of its own; what it adds are the minimum, mean,
// p90, maximum and deviation of each side, through FromSide. The order on the page runs from the
// verdict through the campaigns and their numbers to the plot.
std::string HtmlReport::Comparison(const Made& made, const CampaignComparison::Result& r,
                                   const std::string& svg) {
    using Side = CampaignComparison::Side;
    const std::string mode = r.base.mode ? *r.base.mode + " start" : std::string("mixed modes");
    const std::string title = "BASE against NEW \u00b7 " + mode;
    std::string body = "<h1>" + Esc(title) + "</h1>\n" + MadeLine(made);
    // The verdict as the command's own first line says it.
    const std::string text = CampaignComparison::Text(r);
    // A missing change is tested first, so the verdict field is not consulted without one. The
    // style sheet has colours for slower and faster; "none" and "same" keep the grey border.
    const char* kind = !r.change                                          ? "none"
                       : r.verdict == CampaignComparison::Verdict::Slower ? "slower"
                       : r.verdict == CampaignComparison::Verdict::Faster ? "faster"
                                                                          : "same";
    // Cuts at the first line break; if there is none, the whole text is used.
    body += std::string("<p class=\"verdict ") + kind + "\" id=\"verdict\">" +
            Esc(text.substr(0, text.find('\n'))) + "</p>\n";

    body += "<h2>Campaigns</h2>\n<table class=\"facts\" id=\"header\">\n";
    // The pairs hold pointers, so the sides with their lists of TTFFs are not copied. Family and
    // port are added when known, as in "receiver unknown (psrf)".
    for (const auto& [name, side] : {std::pair{"BASE", &r.base}, {"NEW", &r.now}}) {
        std::string about = "<code>" + Esc(side->path) + "</code>";
        about += "<br>receiver " + Or(side->versionText, "unknown");
        if (side->protocol)
            about += " (" + Esc(*side->protocol) + ")";
        if (side->port)
            about += " on " + Esc(*side->port);
        body += Fact(name, about);
    }
    // BASE's mode stands for both sides, as CompareCommand refuses campaigns of different modes
    // before it gets here.
    body += Fact("Mode", Or(r.base.mode, "mixed"));
    body += Fact("Host", made.host.empty() ? "<i>unnamed</i>" : Esc(made.host));
    body += Fact("Report written", UtcText(made.utcMs));
    body += Fact("Command", CommandLine(made));
    body += "</table>\n";

    // The false leaves out the position rows, since a side holds no positions and they would show
    // nothing but dashes.
    body += "<h2>Summaries</h2>\n" +
            SummaryTable({FromSide("BASE", r.base), FromSide("NEW", r.now)}, false);

    body += "<h2>Statistics</h2>\n<table class=\"summary\" id=\"statistics\">\n<thead><tr><th>"
            "</th><th class=\"num\" scope=\"col\">BASE</th><th class=\"num\" scope=\"col\">NEW"
            "</th><th class=\"num\" scope=\"col\">change</th><th scope=\"col\">test</th></tr>"
            "</thead>\n<tbody>\n";
    const auto interval = [](const BootstrapInterval::Interval& i) {
        return "95 % CI " + CampaignComparison::SignedSecondsText(i.low) + " to " +
               CampaignComparison::SignedSecondsText(i.high);
    };
    // A null interval means there was no change to compute: both sides' own values are still
    // shown, with a dash for the change and an empty test cell.
    const auto changeRow = [&](const char* name, std::optional<double> base,
                               std::optional<double> now, const BootstrapInterval::Interval* i) {
        body += std::string("<tr><th scope=\"row\">") + name + "</th>" + Cell(Seconds(base), true) +
                Cell(Seconds(now), true) +
                Cell(i ? CampaignComparison::SignedSecondsText(i->estimate) : "&ndash;", true) +
                Cell(i ? interval(*i) : "") + "</tr>\n";
    };
    // The pointers lead into r, which outlives the calls, so nothing is copied.
    changeRow("median", r.base.medianMs, r.now.medianMs, r.change ? &r.change->median : nullptr);
    changeRow("p95", r.base.p95Ms, r.now.p95Ms, r.change ? &r.change->p95 : nullptr);
    // The pointer to member makes sure that both sides are read from the same field, and one
    // lambda serves all three counts.
    const auto countRow = [&](const char* name, int Side::*count, double p) {
        // NEW minus BASE, so a positive number means more of them in NEW. The plus sign is added
        // by hand because to_string writes only a minus: 2 against 5 gives "+3", 5 against 2 gives
        // "-3", and equal counts give "0".
        const int change = r.now.*count - r.base.*count;
        body += std::string("<tr><th scope=\"row\">") + name + "</th>" +
                Cell(std::to_string(r.base.*count), true) +
                Cell(std::to_string(r.now.*count), true) +
                Cell((change > 0 ? "+" : "") + std::to_string(change), true) +
                Cell("Fisher p = " + CampaignComparison::ProbabilityText(p)) + "</tr>\n";
    };
    countRow("timeouts", &Side::timeouts, r.timeoutsP);
    countRow("failures", &Side::failures, r.failuresP);
    countRow("unconfirmed", &Side::unconfirmed, r.unconfirmedP);
    body += "</tbody>\n</table>\n";
    // The sentence is left out when there is no rank test. It also says which way the p-value was
    // reached, exactly or by the normal approximation.
    if (r.rankTest)
        body += "<p>Mann-Whitney U = " + CampaignReport::NumberText(r.rankTest->u1, 1) +
                ", p = " + CampaignComparison::ProbabilityText(r.rankTest->pValue) +
                (r.rankTest->exact ? " (exact)" : " (normal approximation)") + ".</p>\n";
    // The number of resamples and the seed are read from BootstrapInterval's constants, so the
    // sentence follows when they change; the percentiles are fixed text and would have to be
    // edited by hand.
    body += "<p>Bootstrap: " + std::to_string(BootstrapInterval::kResamples) +
            " resamples of each campaign, seed " + std::to_string(BootstrapInterval::kSeed) +
            "; the 95 % interval runs from the 2.5th to the 97.5th percentile of the "
            "resampled differences.</p>\n";

    body += "<h2>Plot</h2>\n" + Figure(svg, title);
    return Page("fixora-ttff: " + title, body);
}
