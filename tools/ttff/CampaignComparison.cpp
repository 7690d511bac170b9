/*
 * Loads two campaign reports, tests how NEW differs from BASE and renders the outcome as a text
 * table or as JSON. Load fills a Side from the text that ReadReport fetched; Compare moves two
 * Sides into a Result beside the bootstrap intervals, the rank test and the Fisher p-values; Text
 * and WriteJson then only read that Result. Times are held in milliseconds, which the JSON keeps
 * and the text turns into seconds. When a side has no fix the change is empty, and both outputs
 * give no verdict.
 */
#include "tools/ttff/CampaignComparison.h"

#include "tools/cli/JsonValue.h"
#include "tools/cli/JsonWriter.h"
#include "tools/cli/SampleStatistics.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/FisherExact.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// The plus is chosen from the value before rounding, and zero gets no sign: 2310 gives +2.31 s.
std::string Signed(double ms) {
    return (ms > 0 ? "+" : "") + CampaignReport::NumberText(ms / 1000.0, 2) + " s";
}

std::string Seconds(std::optional<double> ms) {
    return ms ? CampaignReport::NumberText(*ms / 1000.0, 2) + " s" : std::string("-");
}

// Six significant digits for the JSON, where scripts read the value.
std::string ProbabilityJson(double p) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", p);
    return text;
}

// Below 0.0001 four decimals would leave hardly a digit to read, so the form changes: 0.4915 stays
// as it is, 0.000039 becomes 3.9e-05.
std::string Probability(double p) {
    char text[32];
    std::snprintf(text, sizeof text, p < 0.0001 ? "%.1e" : "%.4f", p);
    return text;
}

// Pads the cells to fixed widths so that rows built by separate calls line up, then takes off the
// blanks that an empty change or remark leaves at the end.
std::string Row(const std::string& name, const std::string& base, const std::string& now,
                const std::string& change = {}, const std::string& more = {}) {
    char text[256];
    std::snprintf(text, sizeof text, "  %-12s %12s %12s %12s  %s", name.c_str(), base.c_str(),
                  now.c_str(), change.c_str(), more.c_str());
    std::string line = text;
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + "\n";
}

// The 95 is literal text and has to follow BootstrapInterval::kConfidence, which sets the tails
// that low and high come from.
std::string Interval(const BootstrapInterval::Interval& i) {
    return "95 % CI " + Signed(i.low) + " to " + Signed(i.high);
}

void Number(JsonWriter& out, const char* key, std::optional<double> value, int decimals) {
    out.Raw(',');
    out.Key(key);
    out.Raw(value ? CampaignReport::NumberText(*value, decimals) : std::string("null"));
}

void SideJson(JsonWriter& out, const char* key, const CampaignComparison::Side& s) {
    out.Raw(',');
    out.Key(key);
    out.Raw('{');
    out.Key("file");
    out.Utf8String(s.path); // a file name: UTF-8 text
    out.Raw(',');
    out.Key("mode");
    if (s.mode)
        out.Utf8String(*s.mode); // read from a report: UTF-8 text
    else
        out.Raw("null");
    // The first entry spells out std::pair and so fixes the element type, which lets the others be
    // bare braces.
    for (const auto& [name, count] : {std::pair{"n", s.starts},
                                      {"fixes", s.fixes},
                                      {"timeouts", s.timeouts},
                                      {"failures", s.failures},
                                      {"unconfirmed", s.unconfirmed}}) {
        out.Raw(',');
        out.Key(name);
        out.Int(count);
    }
    Number(out, "median_ms", s.medianMs, 1);
    Number(out, "p95_ms", s.p95Ms, 1);
    out.Raw('}');
}

void IntervalJson(JsonWriter& out, const char* key,
                  const std::optional<BootstrapInterval::Result>& change, bool median) {
    out.Raw(',');
    out.Key(key);
    if (!change) {
        out.Raw("null");
        return;
    }
    const BootstrapInterval::Interval& i = median ? change->median : change->p95;
    out.Raw('{');
    out.Key("estimate");
    out.Raw(CampaignReport::NumberText(i.estimate, 1));
    Number(out, "ci_low", i.low, 1);
    Number(out, "ci_high", i.high, 1);
    out.Raw('}');
}

} // namespace

bool CampaignComparison::ReadReport(const std::string& path, std::string& text,
                                    std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Tested before the file is opened, because opening a named pipe could wait without end for a
    // writer.
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    if (st.st_size > CampaignComparison::kMaxReportBytes) {
        error = path + ": larger than a campaign report can be (64 MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    // An open that failed shows as a fail bit on this stream. An empty file sets that bit on the
    // string stream instead, so it passes here as empty text and is left to the parser in Load.
    if (!in && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    text = all.str();
    return true;
}

// Works in four steps: parse, pick the receiver, copy its names, count its starts. A refusal after
// side was reset leaves it partly filled, so a caller may use it only when the result is true.
bool CampaignComparison::Load(const std::string& path, Side& side, std::string& error,
                              const std::optional<std::string>& port) {
    std::string text;
    if (!ReadReport(path, text, error))
        return false;
    JsonValue doc;
    if (!JsonValue::Parse(text, doc) || doc.type != JsonValue::Type::Object ||
        (doc["starts"].type != JsonValue::Type::Array &&
         doc["receivers"].type != JsonValue::Type::Array)) {
        error = path + ": not a fixora-ttff report (JSON with \"starts\")";
        return false;
    }
    side = Side{};
    side.path = path;
    if (doc["mode"].type == JsonValue::Type::String)
        side.mode = doc["mode"].string;
    // A report of several receivers holds each one's starts in its entry, beside its port.
    const JsonValue* campaign = &doc;
    // Both pointers look into doc. With one receiver the starts lie at the top and the names under
    // "receiver"; with several, one entry serves for both.
    const JsonValue* receiver = &doc["receiver"];
    if (doc["receivers"].type == JsonValue::Type::Array) {
        std::string ports;
        campaign = nullptr;
        // The loop runs on after a match, because the refusal lists all the ports. Without a port
        // nothing is picked, even from a list of one; should two entries share the port, the last
        // one wins.
        for (const JsonValue& entry : doc["receivers"].items) {
            ports += (ports.empty() ? "" : ", ") + entry["port"].string;
            if (port && entry["port"].string == *port)
                campaign = receiver = &entry;
        }
        if (!campaign) {
            error = path +
                    (port ? ": no receiver on " + *port : std::string(": several receivers")) +
                    "; name one with --port (" + ports + ")";
            return false;
        }
    } else if (port && (*receiver)["port"].string != *port) {
        // A report of one receiver is held to the port as well, so a wrong --port is refused, not
        // ignored.
        error = path + ": a campaign on " + (*receiver)["port"].string + ", not on " + *port;
        return false;
    }
    // These names are optional: one that is no string leaves its field empty and the report still
    // loads. Inside the loop, text is a pointer to a field.
    for (auto [key, text] : {std::pair{"port", &side.port},
                             {"protocol", &side.protocol},
                             {"version_text", &side.versionText}})
        if ((*receiver)[key].type == JsonValue::Type::String)
            *text = (*receiver)[key].string;
    // The check after parsing is met by a "receivers" array alone, so the chosen entry still has
    // to show its own starts.
    if ((*campaign)["starts"].type != JsonValue::Type::Array) {
        error = path + ": not a fixora-ttff report (JSON with \"starts\")";
        return false;
    }
    for (const JsonValue& start : (*campaign)["starts"].items) {
        const std::string& result = start["result"].string;
        // Counted before it is classified, so the refusal below numbers starts from one. After a
        // full pass, starts equals the sum of the four outcomes, which gives Compare its
        // remainders.
        ++side.starts;
        // A fix without a numeric time falls through to the refusal; that keeps fixes equal to the
        // size of ttffMs.
        if (result == "fix" && start["ttff_ms"].type == JsonValue::Type::Number) {
            ++side.fixes;
            side.ttffMs.push_back(start["ttff_ms"].number);
        } else if (result == "timeout") {
            ++side.timeouts;
        } else if (result == "failed") {
            ++side.failures;
        } else if (result == "unconfirmed") {
            ++side.unconfirmed;
        } else {
            error = path + ": start " + std::to_string(side.starts) + " has no result we know";
            return false;
        }
    }
    std::vector<double> sorted = side.ttffMs;
    std::sort(sorted.begin(), sorted.end());
    side.medianMs = SampleStatistics::Percentile(sorted, 50);
    side.p95Ms = SampleStatistics::Percentile(sorted, 95);
    return true;
}

CampaignComparison::Result CampaignComparison::Compare(Side base, Side now) {
    Result r;
    // Run with the default resamples and seed, the constants that Text and WriteJson print; other
    // arguments here would make those lines untrue.
    r.change = BootstrapInterval::Differences(base.ttffMs, now.ttffMs);
    r.rankTest = MannWhitney::Test(base.ttffMs, now.ttffMs);
    // Each test sets a count against the other starts of its side: 3 timeouts of 50 and 9 of 60
    // give the table 3, 47, 9, 51.
    const auto fisher = [&](int Side::*count) {
        return FisherExact::TwoSidedP(base.*count, base.starts - base.*count, now.*count,
                                      now.starts - now.*count);
    };
    r.timeoutsP = fisher(&Side::timeouts);
    r.failuresP = fisher(&Side::failures);
    r.unconfirmedP = fisher(&Side::unconfirmed);
    // A positive change means NEW takes longer. Bounds of +1020 and +3600 ms give Slower; -200 and
    // +900 leave the default, and so does a low bound of exactly zero. The p95 and the other tests
    // have no say.
    if (r.change && r.change->median.low > 0)
        r.verdict = Verdict::Slower;
    else if (r.change && r.change->median.high < 0)
        r.verdict = Verdict::Faster;
    // Moved only now, because the tests above still read both sides.
    r.base = std::move(base);
    r.now = std::move(now);
    return r;
}

const char* CampaignComparison::VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Slower:
        return "slower";
    case Verdict::Faster:
        return "faster";
    case Verdict::NotDistinguishable:
        break;
    }
    return "not distinguishable";
}

std::string CampaignComparison::SignedSecondsText(double ms) {
    return Signed(ms);
}

std::string CampaignComparison::ProbabilityText(double p) {
    return Probability(p);
}

std::string CampaignComparison::Text(const Result& r) {
    std::string text;
    if (!r.change) {
        // Compare leaves the change out only when a sample is empty. BASE is looked at first, so
        // it alone is named when both are.
        text = "NEW cannot be compared with BASE: ";
        text += r.base.ttffMs.empty() ? "BASE" : "NEW";
        text += " has no fix\n";
    } else {
        text = r.verdict == Verdict::NotDistinguishable
                   ? std::string("NEW is not distinguishable from BASE")
                   : std::string("NEW is ") + VerdictName(r.verdict) + " than BASE";
        text += ": median " + Signed(r.change->median.estimate) + " (" +
                Interval(r.change->median) + ")";
        if (r.rankTest)
            text += ", Mann-Whitney p = " + Probability(r.rankTest->pValue);
        text += "\n";
    }
    text += Row("", "BASE", "NEW", "change", "");
    text += Row("starts", std::to_string(r.base.starts), std::to_string(r.now.starts));
    text += Row("fixes", std::to_string(r.base.fixes), std::to_string(r.now.fixes));
    text += Row("median", Seconds(r.base.medianMs), Seconds(r.now.medianMs),
                r.change ? Signed(r.change->median.estimate) : "-",
                r.change ? Interval(r.change->median) : "");
    text += Row("p95", Seconds(r.base.p95Ms), Seconds(r.now.p95Ms),
                r.change ? Signed(r.change->p95.estimate) : "-",
                r.change ? Interval(r.change->p95) : "");
    // Prints the difference with its sign: 3 then 9 gives +6, 9 then 3 gives -6, equal counts give
    // 0.
    const auto counts = [&](const char* name, int Side::*count, double p) {
        text += Row(name, std::to_string(r.base.*count), std::to_string(r.now.*count),
                    (r.now.*count - r.base.*count > 0 ? "+" : "") +
                        std::to_string(r.now.*count - r.base.*count),
                    "Fisher p = " + Probability(p));
    };
    counts("timeouts", &Side::timeouts, r.timeoutsP);
    counts("failures", &Side::failures, r.failuresP);
    counts("unconfirmed", &Side::unconfirmed, r.unconfirmedP);
    if (r.rankTest)
        text += "  Mann-Whitney U = " + CampaignReport::NumberText(r.rankTest->u1, 1) +
                ", p = " + Probability(r.rankTest->pValue) +
                (r.rankTest->exact ? " (exact)\n" : " (normal approximation)\n");
    text += "  bootstrap: " + std::to_string(BootstrapInterval::kResamples) + " resamples, seed " +
            std::to_string(BootstrapInterval::kSeed) + "\n";
    return text;
}

bool CampaignComparison::WriteJson(std::FILE* out, const Result& r) {
    JsonWriter json(out);
    json.Raw('{');
    json.Key("tool");
    json.String(std::string_view("fixora-ttff"));
    json.Raw(',');
    json.Key("version");
    json.String(std::string_view(CampaignReport::Version()));
    json.Raw(',');
    json.Key("verdict");
    // The verdict's default would read as the outcome of a test, so a comparison that could not be
    // made gives null.
    if (r.change)
        json.String(std::string_view(VerdictName(r.verdict)));
    else
        json.Raw("null");
    SideJson(json, "base", r.base);
    SideJson(json, "new", r.now);
    IntervalJson(json, "median_change_ms", r.change, true);
    IntervalJson(json, "p95_change_ms", r.change, false);
    json.Raw(',');
    json.Key("mann_whitney");
    if (r.rankTest) {
        json.Raw('{');
        json.Key("u");
        json.Raw(CampaignReport::NumberText(r.rankTest->u1, 1));
        json.Raw(',');
        json.Key("p");
        json.Raw(ProbabilityJson(r.rankTest->pValue));
        json.Raw(',');
        json.Key("method");
        json.String(std::string_view(r.rankTest->exact ? "exact" : "asymptotic"));
        json.Raw('}');
    } else {
        json.Raw("null");
    }
    json.Raw(',');
    json.Key("fisher_p");
    json.Raw('{');
    json.Key("timeouts");
    json.Raw(ProbabilityJson(r.timeoutsP));
    json.Raw(',');
    json.Key("failures");
    json.Raw(ProbabilityJson(r.failuresP));
    json.Raw(',');
    json.Key("unconfirmed");
    json.Raw(ProbabilityJson(r.unconfirmedP));
    json.Raw('}');
    json.Raw(',');
    json.Key("bootstrap");
    json.Raw('{');
    json.Key("resamples");
    json.Int(BootstrapInterval::kResamples);
    json.Raw(',');
    json.Key("seed");
    json.Int(static_cast<long long>(BootstrapInterval::kSeed));
    json.Raw(',');
    json.Key("confidence");
    // Has to agree with kConfidence, like the 95 in the text.
    json.Raw("0.95");
    json.Raw('}');
    json.Raw("}\n");
    return json.Flush();
}
