/*
 * Builds the JSON document, the CSV lines and the console text for a campaign over several
 * receivers. CampaignReport formats what concerns one receiver; the code here puts the port in
 * front and adds the parts that set receivers side by side. The JSON is written front to back
 * straight into the writer, so the order of the calls is the order of the output, and each bracket
 * opened by hand has to be closed by hand. Nothing is kept between calls: each method works only
 * from its arguments.
 */
#include "tools/ttff/MultiReport.h"

#include "tools/cli/JsonWriter.h"
#include "tools/cli/SampleStatistics.h"

#include <algorithm>

namespace {

// Writes the comma before the key, so it can only follow another member. That is why the first
// member of each object below is written with Key directly. An absent value still gets its key,
// with null, so readers find the same members in each entry.
void Text(JsonWriter& out, const char* key, const std::optional<std::string>& value) {
    out.Raw(',');
    out.Key(key);
    if (value)
        out.Utf8String(*value);
    else
        out.Raw("null");
}

void Number(JsonWriter& out, const char* key, std::optional<double> value, int decimals) {
    out.Raw(',');
    out.Key(key);
    out.Raw(value ? CampaignReport::NumberText(*value, decimals) : std::string("null"));
}

void Whole(JsonWriter& out, const char* key, std::optional<long long> value) {
    out.Raw(',');
    out.Key(key);
    out.Raw(value ? std::to_string(*value) : std::string("null"));
}

void Warnings(JsonWriter& out, const std::vector<std::string>& warnings) {
    out.Raw(",\"warnings\":[");
    for (size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0)
            out.Raw(',');
        out.String(std::string_view(warnings[i]));
    }
    out.Raw(']');
}

// Milliseconds in, seconds out: 41200 ms is handed on as 41.2, to two decimals. A missing value
// becomes "-", which keeps its column in the table filled.
std::string Seconds(std::optional<double> ms) {
    return ms ? CampaignReport::NumberText(*ms / 1000.0, 2) + " s" : std::string("-");
}

// Only lengthens. Text already at or over the width comes back whole and pushes the rest of its
// row to the right. The width counts bytes, not characters.
std::string Padded(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string Micro(double us) {
    return CampaignReport::NumberText(us, 0) + " \u00b5s";
}

} // namespace

// The added column stands first here and in CsvRow; the two have to change together.
std::string MultiReport::CsvHeader() {
    return "port," + CampaignReport::CsvHeader();
}

std::string MultiReport::CsvRow(const std::string& port, const StartRecord& start) {
    // A port is cut from its --port at the first comma, so it holds none of its own.
    return port + "," + CampaignReport::CsvRow(start);
}

// Empty when there are no spreads, which keeps "nothing measured" apart from a widest spread of 0.
// Spreads of 7, 42 and 12 give 42.
std::optional<double> MultiReport::MaxSpreadUs(const std::vector<MultiCampaign::Spread>& spreads) {
    std::optional<double> most;
    for (const MultiCampaign::Spread& s : spreads)
        most = std::max(most.value_or(0), s.spreadUs);
    return most;
}

std::optional<double>
MultiReport::MedianSpreadUs(const std::vector<MultiCampaign::Spread>& spreads) {
    // The values are copied out before sorting, so the caller's spreads stay in their own order.
    // 42, 7 and 12 become 7, 12, 42, with a median of 12.
    std::vector<double> values;
    values.reserve(spreads.size());
    for (const MultiCampaign::Spread& s : spreads)
        values.push_back(s.spreadUs);
    std::sort(values.begin(), values.end());
    return SampleStatistics::Percentile(values, 50);
}

bool MultiReport::WriteJson(std::FILE* file, const CampaignHeader& header,
                            const std::vector<MultiCampaign::Receiver>& receivers,
                            const std::vector<MultiCampaign::Spread>& spreads) {
    JsonWriter out(file);
    out.Raw('{');
    out.Key("tool");
    out.Utf8String("fixora-ttff");
    Text(out, "version", std::string(CampaignReport::Version()));
    Text(out, "mode", header.mode);
    Text(out, "talkers", header.talkers);
    Text(out, "checksums", header.checksums);
    out.Raw(',');
    out.Key("assume_restart");
    // Three outcomes: null when the setting is absent, otherwise true or false. The outer test
    // asks whether there is a value, the inner one what it is.
    out.Raw(header.assumeRestart ? (*header.assumeRestart ? "true" : "false") : "null");
    Text(out, "ended", header.ended);
    Warnings(out, header.warnings);
    out.Raw(",\"receivers\":[");
    for (size_t i = 0; i < receivers.size(); ++i) {
        const MultiCampaign::Receiver& r = receivers[i];
        const CampaignHeader& h = r.header;
        out.Raw(i > 0 ? ",{" : "{");
        out.Key("port");
        out.Utf8String(r.port);
        Whole(out, "baud", r.baud);
        // The protocol in the header wins. Without one, the name of the protocol the receiver was
        // set up with is given, so this member is never null; the comparison below reads the
        // header alone and can show null.
        Text(out, "protocol",
             h.protocol ? h.protocol : std::optional<std::string>(r.protocol.Name()));
        Text(out, "protocol_source", r.protocolSource);
        Text(out, "version_text", h.versionText);
        Text(out, "talkers_read", h.talkersRead);
        Text(out, "ended", h.ended);
        // An empty error text means the receiver had no error, and is written as null rather than
        // "".
        Text(out, "error", r.error.empty() ? std::nullopt : std::optional<std::string>(r.error));
        Warnings(out, h.warnings);
        out.Raw(",\"starts\":");
        CampaignReport::StartsJson(out, r.starts);
        out.Raw(",\"summary\":");
        CampaignReport::SummaryJson(out, r.summary);
        out.Raw('}');
    }
    out.Raw("],\"comparison\":[");
    // A second pass over the same receivers in the same order, so entry i here and entry i of
    // "receivers" belong to the same port.
    for (size_t i = 0; i < receivers.size(); ++i) {
        const MultiCampaign::Receiver& r = receivers[i];
        const CampaignSummary& s = r.summary;
        out.Raw(i > 0 ? ",{" : "{");
        out.Key("port");
        out.Utf8String(r.port);
        Text(out, "protocol", r.header.protocol);
        Text(out, "version_text", r.header.versionText);
        Whole(out, "n", s.n);
        Whole(out, "fixes", s.fixes);
        Whole(out, "timeouts", s.timeouts);
        Whole(out, "failures", s.failures);
        // When restarts were not checked the count says nothing, so null is written; a 0 would
        // read as every restart having been confirmed.
        Whole(out, "unconfirmed",
              s.restartsChecked ? std::optional<long long>(s.unconfirmed) : std::nullopt);
        Number(out, "median_ms", s.medianMs, 1);
        Number(out, "p95_ms", s.p95Ms, 1);
        out.Raw('}');
    }
    out.Raw("],\"send_spread\":{");
    out.Key("max_us");
    // Written by hand instead of through Number because it is the first member of its object:
    // Number would put a comma right after the brace.
    out.Raw(MaxSpreadUs(spreads) ? CampaignReport::NumberText(*MaxSpreadUs(spreads), 1) : "null");
    Number(out, "median_us", MedianSpreadUs(spreads), 1);
    out.Raw(",\"starts\":[");
    for (size_t i = 0; i < spreads.size(); ++i) {
        out.Raw(i > 0 ? ",{" : "{");
        out.Key("n");
        out.Raw(std::to_string(spreads[i].number));
        Whole(out, "receivers", spreads[i].receivers);
        Number(out, "spread_us", spreads[i].spreadUs, 1);
        out.Raw('}');
    }
    // Closes, in this order, the starts array, the send_spread object and the whole document.
    out.Raw("]}}\n");
    return out.Flush();
}

std::string MultiReport::ComparisonText(const std::vector<MultiCampaign::Receiver>& receivers) {
    // Four is the length of the heading "port", so the column is never narrower than its own
    // title; a longer port name widens it for all rows.
    size_t width = 4;
    for (const MultiCampaign::Receiver& r : receivers)
        width = std::max(width, r.port.size());
    // The gaps in this heading match the Padded widths below: 8, 5, 8, 11 and 9, each followed by
    // two spaces. "median" with five spaces, for example, makes 11, the same as 9 plus 2. Changing
    // a width means changing the heading too. A count such as 100/100 is longer than its 5 and
    // shifts the rest of that row.
    std::string text = "comparison:\n  " + Padded("port", width) +
                       "  protocol  fixes  timeouts  unconfirmed  median     p95\n";
    for (const MultiCampaign::Receiver& r : receivers) {
        const CampaignSummary& s = r.summary;
        text += "  " + Padded(r.port, width) + "  " +
                Padded(r.header.protocol.value_or(std::string(r.protocol.Name())), 8) + "  " +
                Padded(std::to_string(s.fixes) + "/" + std::to_string(s.n), 5) + "  " +
                Padded(std::to_string(s.timeouts), 8) + "  " +
                Padded(std::to_string(s.unconfirmed), 11) + "  " + Padded(Seconds(s.medianMs), 9) +
                "  " + Seconds(s.p95Ms) + "\n";
    }
    return text;
}

std::string MultiReport::SpreadText(const std::vector<MultiCampaign::Spread>& spreads) {
    // Has to come first: the lines below dereference the maximum and the median, and the maximum
    // is empty when there are no spreads.
    if (spreads.empty())
        return "commands sent together: no start had two receivers to restart\n";
    return "commands sent within " + Micro(*MaxSpreadUs(spreads)) + " of each other (median " +
           Micro(*MedianSpreadUs(spreads)) + ", " + std::to_string(spreads.size()) +
           (spreads.size() == 1 ? " start" : " starts") + ")\n";
}

std::string MultiReport::SummaryText(const std::vector<MultiCampaign::Receiver>& receivers,
                                     const std::vector<MultiCampaign::Spread>& spreads) {
    std::string text;
    for (const MultiCampaign::Receiver& r : receivers) {
        // The same label rule as in the JSON: the header's protocol, else the configured one. A
        // mode that is not known shows as "?".
        const std::string label = r.port + " (" +
                                  r.header.protocol.value_or(std::string(r.protocol.Name())) +
                                  ", " + r.header.mode.value_or("?") + ")";
        text += CampaignReport::SummaryText(label, r.summary) +
                CampaignReport::NotesText(r.header, r.summary);
        for (const std::string& warning : r.header.warnings)
            text += "  warning: " + warning + "\n";
        // The error comes after the receiver's summary and warnings, so the starts it did complete
        // are still reported.
        if (!r.error.empty())
            text += "  left the campaign: " + r.error + "\n";
    }
    return text + ComparisonText(receivers) + SpreadText(spreads);
}
