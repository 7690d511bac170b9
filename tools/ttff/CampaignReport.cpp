/*
 * Renders a campaign's starts and summary as CSV, JSON and plain text. A start's values come from
 * one table, kColumns, whose functions turn a StartRecord into Cells of ready text; CsvHeader,
 * CsvRow and StartsJson walk that same table, so a column added there reaches both formats in the
 * same place. WriteJson puts the header, the starts and the summary into one document, while
 * SummaryText and NotesText word the summary for a reader. Throughout, a missing value is kept
 * apart from zero.
 */
#include "tools/ttff/CampaignReport.h"

#include "tools/cli/DecimalText.h"
#include "tools/cli/JsonWriter.h"

#include <ctime>

namespace {

// One value of a start: a number or a text as it is written, or nothing (null, empty cell).
struct Cell {
    // Decides only how the JSON writes the cell; the CSV takes the text whatever the kind. Empty
    // braces give Null with an empty text, so a missing value is null in the one and an empty cell
    // in the other.
    enum class Kind { Null, Number, Text } kind = Kind::Null;
    std::string text;
};

Cell Number(std::optional<double> value, int decimals) {
    if (!value)
        return {};
    return {Cell::Kind::Number, CampaignReport::NumberText(*value, decimals)};
}

// Int cannot be deduced from a plain int, which is why callers wrap such a count in an optional
// first.
template <class Int> Cell Whole(std::optional<Int> value) {
    if (!value)
        return {};
    return {Cell::Kind::Number, std::to_string(*value)};
}

Cell Text(std::optional<std::string> value) {
    if (!value)
        return {};
    return {Cell::Kind::Text, *value};
}

// Marked as Number so that the JSON gets a bare true or false, not a quoted word.
Cell Flag(std::optional<bool> value) {
    if (!value)
        return {};
    return {Cell::Kind::Number, *value ? "true" : "false"};
}

// One output column. Being a plain function pointer, value takes only lambdas without captures,
// which also lets the table be constexpr.
struct Column {
    const char* key;
    Cell (*value)(const StartRecord&);
};

// The keys of "starts", in order; the CSV's columns are the same.
constexpr Column kColumns[] = {
    {"n", [](const StartRecord& s) { return Whole(std::optional<int>(s.number)); }},
    {"mode",
     [](const StartRecord& s) {
         return Text(s.ModeName()); // none for a log whose name hides it
     }},
    {"protocol", [](const StartRecord& s) { return Text(s.protocol); }},
    {"sent_utc",
     [](const StartRecord& s) {
         return s.sentUtcMs ? Text(CampaignReport::UtcText(*s.sentUtcMs)) : Cell{};
     }},
    {"result", [](const StartRecord& s) { return Text(StartRecord::ResultName(s.result)); }},
    {"restart",
     [](const StartRecord& s) {
         return s.restart ? Text(StartRecord::EvidenceName(*s.restart)) : Cell{};
     }},
    {"ttff_ms", [](const StartRecord& s) { return Whole(s.ttffMs); }},
    {"fix_quality", [](const StartRecord& s) { return Whole(s.fixQuality); }},
    {"satellites_used", [](const StartRecord& s) { return Whole(s.satellitesUsed); }},
    {"hdop", [](const StartRecord& s) { return Number(s.hdop, 2); }},
    {"latitude", [](const StartRecord& s) { return Number(s.latitude, 7); }},
    {"longitude", [](const StartRecord& s) { return Number(s.longitude, 7); }},
    {"error_h_m", [](const StartRecord& s) { return Number(s.errorHM, 2); }},
    {"error_v_m", [](const StartRecord& s) { return Number(s.errorVM, 2); }},
    {"error_e_m", [](const StartRecord& s) { return Number(s.errorEastM, 2); }},
    {"error_n_m", [](const StartRecord& s) { return Number(s.errorNorthM, 2); }},
    {"tta_ms", [](const StartRecord& s) { return Whole(s.ttaMs); }},
};

void Value(JsonWriter& out, const Cell& cell) {
    switch (cell.kind) {
    case Cell::Kind::Null:
        out.Raw("null");
        break;
    case Cell::Kind::Number:
        // Goes out as it stands, so the text must already be a JSON number or literal.
        out.Raw(cell.text);
        break;
    case Cell::Kind::Text:
        out.Utf8String(cell.text); // file names and the tool's own words: UTF-8
        break;
    }
}

// The comma is written before a member, not after it, so a caller need not know which one is last;
// first must be true for the opening member of each object.
void Member(JsonWriter& out, const char* key, const Cell& cell, bool first = false) {
    if (!first)
        out.Raw(',');
    out.Key(key);
    Value(out, cell);
}

// A dash stands for a statistic that does not exist, which 0.00 s would hide.
std::string Seconds(std::optional<double> ms) {
    return ms ? CampaignReport::NumberText(*ms / 1000.0, 2) + " s" : std::string("-");
}

std::string Metres(std::optional<double> m) {
    return m ? CampaignReport::NumberText(*m, 1) + " m" : std::string("-");
}

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

const char* CampaignReport::Version() {
    return FIXORA_TTFF_VERSION;
}

// The reports, the limits and the comparison share this for their amounts, so a change of format
// reaches them together.
std::string CampaignReport::NumberText(double value, int decimals) {
    return DecimalText::Of(value, decimals);
}

std::string CampaignReport::UtcText(int64_t msSince1970) {
    // The milliseconds are split off because gmtime_r knows only whole seconds: 1500 gives
    // 1970-01-01T00:00:01.500Z.
    const std::time_t seconds = static_cast<std::time_t>(msSince1970 / 1000);
    std::tm utc{};
    // Fills our own tm; gmtime would hand back a buffer shared by the whole process.
    gmtime_r(&seconds, &utc);
    char text[64];
    // A tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(msSince1970 % 1000));
    return text;
}

std::string CampaignReport::CsvHeader() {
    std::string line;
    for (const Column& column : kColumns) {
        if (!line.empty())
            line += ',';
        line += column.key;
    }
    return line + "\n";
}

std::string CampaignReport::CsvRow(const StartRecord& start) {
    std::string line;
    // CsvHeader can test for an empty line because its keys are never empty. Cells may be, and
    // such a test would lose the comma after an empty first cell.
    bool first = true;
    for (const Column& column : kColumns) {
        if (!first)
            line += ',';
        first = false;
        // No value of ours holds a comma, a quote or a line break: the cells go in plain.
        line += column.value(start).text;
    }
    return line + "\n";
}

// Writes every key for each start, with null where there is no value, so all entries have the same
// shape; no starts give an empty array.
void CampaignReport::StartsJson(JsonWriter& out, const std::vector<StartRecord>& starts) {
    out.Raw('[');
    for (size_t i = 0; i < starts.size(); ++i) {
        if (i > 0)
            out.Raw(',');
        out.Raw('{');
        bool first = true;
        for (const Column& column : kColumns) {
            Member(out, column.key, column.value(starts[i]), first);
            first = false;
        }
        out.Raw('}');
    }
    out.Raw(']');
}

void CampaignReport::SummaryJson(JsonWriter& out, const CampaignSummary& s) {
    out.Raw('{');
    Member(out, "n", Whole(std::optional<int>(s.n)), true);
    Member(out, "fixes", Whole(std::optional<int>(s.fixes)));
    Member(out, "timeouts", Whole(std::optional<int>(s.timeouts)));
    Member(out, "failures", Whole(std::optional<int>(s.failures)));
    // Zero would claim that every restart was seen; null says that restarts were not checked.
    Member(out, "unconfirmed",
           s.restartsChecked ? Whole(std::optional<int>(s.unconfirmed)) : Cell{});
    Member(out, "min_ms", Number(s.minMs, 1));
    Member(out, "median_ms", Number(s.medianMs, 1));
    Member(out, "mean_ms", Number(s.meanMs, 1));
    Member(out, "p90_ms", Number(s.p90Ms, 1));
    Member(out, "p95_ms", Number(s.p95Ms, 1));
    Member(out, "max_ms", Number(s.maxMs, 1));
    Member(out, "stdev_ms", Number(s.stdevMs, 1));
    Member(out, "spread_median_m", Number(s.spreadMedianM, 2));
    Member(out, "spread_p95_m", Number(s.spreadP95M, 2));
    Member(out, "cep50_m", Number(s.cep50M, 2));
    Member(out, "cep95_m", Number(s.cep95M, 2));
    Member(out, "drms2_m", Number(s.drms2M, 2));
    // Without an accuracy to reach there is nothing to count, so this is null rather than 0.
    Member(out, "tta_n", s.accuracyM ? Whole(std::optional<int>(s.ttaCount)) : Cell{});
    Member(out, "tta_median_ms", Number(s.ttaMedianMs, 1));
    Member(out, "tta_p95_ms", Number(s.ttaP95Ms, 1));
    Member(out, "other_talker_fixes_ignored", Whole(s.otherTalkerFixesIgnored));
    Member(out, "bad_checksums", Whole(s.badChecksums));
    out.Raw('}');
}

// Builds the document in order through one writer and returns what its Flush says. The files
// pointer may be null, and the "files" key is then left out; the starts and summary at the top are
// written either way.
bool CampaignReport::WriteJson(std::FILE* file, const CampaignHeader& header,
                               const std::vector<StartRecord>& starts,
                               const CampaignSummary& summary,
                               const std::vector<LogReport>* files) {
    JsonWriter out(file);
    out.Raw('{');
    Member(out, "tool", Text(std::string("fixora-ttff")), true);
    Member(out, "version", Text(std::string(Version())));
    // Nested objects are opened by hand, comma and key included, so the first member inside has to
    // pass true.
    out.Raw(",\"receiver\":{");
    Member(out, "port", Text(header.port), true);
    Member(out, "baud", Whole(header.baud));
    Member(out, "protocol", Text(header.protocol));
    Member(out, "protocol_source", Text(header.protocolSource));
    Member(out, "version_text", Text(header.versionText));
    out.Raw('}');
    Member(out, "mode", Text(header.mode));
    Member(out, "talkers", Text(header.talkers));
    Member(out, "talkers_read", Text(header.talkersRead));
    Member(out, "checksums", Text(header.checksums));
    Member(out, "assume_restart", Flag(header.assumeRestart));
    Member(out, "ended", Text(header.ended));
    out.Raw(",\"warnings\":[");
    for (size_t i = 0; i < header.warnings.size(); ++i) {
        if (i > 0)
            out.Raw(',');
        out.String(std::string_view(header.warnings[i]));
    }
    out.Raw(']');
    out.Raw(",\"truth\":");
    if (header.truth) {
        out.Raw('{');
        Member(out, "latitude", Number(header.truth->latitudeDeg, 8), true);
        Member(out, "longitude", Number(header.truth->longitudeDeg, 8));
        Member(out, "height_msl_m", Number(header.truth->heightMslM, 3));
        out.Raw('}');
    } else {
        out.Raw("null");
    }
    Member(out, "accuracy_m", Number(header.accuracyM, 3));
    Member(out, "hold_s", Number(header.holdS, 3));
    out.Raw(",\"starts\":");
    StartsJson(out, starts);
    out.Raw(",\"summary\":");
    SummaryJson(out, summary);
    if (files) {
        out.Raw(",\"files\":[");
        for (size_t i = 0; i < files->size(); ++i) {
            const LogReport& file = (*files)[i];
            out.Raw(i > 0 ? ",{" : "{");
            Member(out, "file", Text(file.path), true);
            // Left out when unknown, unlike the other members, which are written as null.
            if (file.port)
                Member(out, "port", Text(file.port));
            Member(out, "mode", Text(file.mode));
            out.Raw(",\"starts\":");
            StartsJson(out, file.starts);
            out.Raw(",\"summary\":");
            SummaryJson(out, file.summary);
            out.Raw('}');
        }
        out.Raw(']');
    }
    out.Raw("}\n");
    return out.Flush();
}

// Gives the counts and the times in any case, with a dash for each time that is missing; the lines
// after them appear only when the value they are tested on exists.
std::string CampaignReport::SummaryText(const std::string& label, const CampaignSummary& s) {
    // With the label "cold" this reads "cold: 3 starts, 2 fixes, 1 timeout, 0 failures"; the
    // unconfirmed count joins it only when restarts were checked.
    std::string text = label + ": " + Counted(s.n, "start", "starts") + ", " +
                       Counted(s.fixes, "fix", "fixes") + ", " +
                       Counted(s.timeouts, "timeout", "timeouts") + ", " +
                       Counted(s.failures, "failure", "failures") +
                       (s.restartsChecked ? ", " + std::to_string(s.unconfirmed) + " unconfirmed"
                                          : std::string()) +
                       "\n";
    text += "  TTFF min " + Seconds(s.minMs) + ", median " + Seconds(s.medianMs) + ", mean " +
            Seconds(s.meanMs) + ", p90 " + Seconds(s.p90Ms) + ", p95 " + Seconds(s.p95Ms) +
            ", max " + Seconds(s.maxMs) + ", stdev " + Seconds(s.stdevMs) + "\n";
    // A log of the Settings page holds no positions: there is no spread to speak of.
    if (s.spreadMedianM)
        text += "  first fixes from their median position: median " + Metres(s.spreadMedianM) +
                ", p95 " + Metres(s.spreadP95M) + "\n";
    if (s.cep50M)
        text += "  first fixes from the truth: CEP50 " + Metres(s.cep50M) + ", CEP95 " +
                Metres(s.cep95M) + ", 2DRMS " + Metres(s.drms2M) + "\n";
    // The count is set against the fixes, not all the starts: with 10 starts, 8 fixes and 6 that
    // reached the accuracy it says 6 of 8 fixes.
    if (s.accuracyM)
        text += "  time to accuracy (within " + NumberText(*s.accuracyM, 3) + " m for " +
                NumberText(s.holdS.value_or(0), 2) + " s): median " + Seconds(s.ttaMedianMs) +
                ", p95 " + Seconds(s.ttaP95Ms) + ", reached in " + std::to_string(s.ttaCount) +
                " of " + Counted(s.fixes, "fix", "fixes") + "\n";
    return text;
}

// Collects the cautions a reader needs before relying on the figures, each under its own
// condition; the result is empty when none applies.
std::string CampaignReport::NotesText(const CampaignHeader& header, const CampaignSummary& s) {
    std::string text;
    if (header.protocolSource == "guessed")
        text += "  protocol " + header.protocol.value_or("?") +
                " guessed: no receiver family recognised (name it with --protocol)\n";
    if (header.assumeRestart.value_or(false))
        text += "  restarts assumed, not confirmed (--assume-restart): a receiver that ignored "
                "its command would give the same fixes\n";
    // Tested together with restartsChecked, because the count says nothing when restarts were not
    // checked.
    if (s.restartsChecked && s.unconfirmed > 0)
        text += "  " + Counted(s.unconfirmed, "start", "starts") +
                " unconfirmed: the receiver showed no restart (no acknowledgement, fix not "
                "lost), so no TTFF is counted\n";
    // An unknown count is taken as zero and gives no note, so the value read below is known to
    // exist.
    if (s.otherTalkerFixesIgnored.value_or(0) > 0)
        text += "  " + Counted(*s.otherTalkerFixesIgnored, "fixed GGA", "fixed GGAs") +
                " of other talkers ignored under --talkers GP (--talkers any reads them)\n";
    if (s.badChecksums.value_or(0) > 0)
        text += "  " + Counted(*s.badChecksums, "sentence", "sentences") +
                " with a wrong checksum not read (--checksums ignore reads them)\n";
    if (header.checksums == "ignore")
        text += "  checksums not verified (--checksums ignore): a damaged sentence counts as "
                "sent\n";
    return text;
}
