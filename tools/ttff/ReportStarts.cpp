/*
 * Reads a JSON report back into start records. Load checks that the document is an object with the
 * right tool name, then takes the starts from each entry of receivers or, without that array, from
 * the top level. The first start that cannot be accepted ends the load, with the reason in error.
 */
#include "tools/ttff/ReportStarts.h"

#include "tools/cli/JsonValue.h"
#include "tools/ttff/CampaignComparison.h"

#include <cmath>

namespace {

// A value of another type gives nothing instead of an error, so that the caller decides what is
// required.
std::optional<std::string> TextOf(const JsonValue& value) {
    if (value.type != JsonValue::Type::String)
        return std::nullopt;
    return value.string;
}

std::optional<double> NumberOf(const JsonValue& value) {
    if (value.type != JsonValue::Type::Number)
        return std::nullopt;
    return value.number;
}

// A fraction is refused, not rounded: 12.0 gives 12, 12.5 gives nothing.
template <class Int> std::optional<Int> WholeOf(const JsonValue& value) {
    const auto number = NumberOf(value);
    if (!number || std::trunc(*number) != *number)
        return std::nullopt;
    return static_cast<Int>(*number);
}

bool ReadStart(const JsonValue& in, StartRecord& start) {
    // A missing or fractional number becomes 0, which the check at the end refuses.
    start.number = WholeOf<int>(in["n"]).value_or(0);
    start.mode = ReceiverFamily::RestartModeFromName(TextOf(in["mode"]).value_or(""));
    start.protocol = TextOf(in["protocol"]);
    const std::string result = TextOf(in["result"]).value_or("");
    bool known = false;
    // Compared with the names StartRecord itself gives, so that the spellings stay in one place. A
    // result that matches none leaves known false, and the start is refused.
    for (const StartResult r :
         {StartResult::Fix, StartResult::Timeout, StartResult::Unconfirmed, StartResult::Failed}) {
        if (result == StartRecord::ResultName(r)) {
            start.result = r;
            known = true;
        }
    }
    const std::string restart = TextOf(in["restart"]).value_or("");
    // Unlike the result, an unknown restart is no error: the field keeps its initial value.
    for (const RestartEvidence e : {RestartEvidence::Acknowledged, RestartEvidence::FixLost,
                                    RestartEvidence::Silent, RestartEvidence::Assumed}) {
        if (restart == StartRecord::EvidenceName(e))
            start.restart = e;
    }
    start.ttffMs = WholeOf<int64_t>(in["ttff_ms"]);
    start.fixQuality = WholeOf<int>(in["fix_quality"]);
    start.satellitesUsed = WholeOf<int>(in["satellites_used"]);
    start.hdop = NumberOf(in["hdop"]);
    start.latitude = NumberOf(in["latitude"]);
    start.longitude = NumberOf(in["longitude"]);
    // A fix without its time is no start we wrote.
    return known && start.number > 0 && (start.result != StartResult::Fix || start.ttffMs);
}

bool ReadStarts(const std::string& path, const JsonValue& in, ReportStarts::Campaign& campaign,
                std::string& error) {
    if (in["starts"].type != JsonValue::Type::Array) {
        error = path + ": not a fixora-ttff report (JSON with \"starts\")";
        return false;
    }
    for (const JsonValue& item : in["starts"].items) {
        StartRecord start;
        // The starts accepted so far give the place of the bad one: after two good ones the
        // message says start 3.
        if (!ReadStart(item, start)) {
            error = path + ": start " + std::to_string(campaign.starts.size() + 1) +
                    " is not a start of a fixora-ttff report";
            return false;
        }
        campaign.starts.push_back(start);
    }
    return true;
}

} // namespace

bool ReportStarts::Load(const std::string& path, std::vector<Campaign>& campaigns,
                        std::string& error) {
    std::string text;
    if (!CampaignComparison::ReadReport(path, text, error))
        return false;
    JsonValue doc;
    if (!JsonValue::Parse(text, doc) || doc.type != JsonValue::Type::Object ||
        TextOf(doc["tool"]) != "fixora-ttff") {
        error = path + ": not a fixora-ttff report";
        return false;
    }
    // From here on a false return may leave some receivers' campaigns behind, so the list counts
    // only when Load returns true.
    campaigns.clear();
    const std::optional<std::string> mode = TextOf(doc["mode"]);
    if (doc["receivers"].type == JsonValue::Type::Array) {
        for (const JsonValue& receiver : doc["receivers"].items) {
            // The mode stands once for the whole report and is copied to each receiver; the port
            // is the receiver's own.
            Campaign campaign{TextOf(receiver["port"]), mode, {}};
            if (!ReadStarts(path, receiver, campaign, error))
                return false;
            campaigns.push_back(std::move(campaign));
        }
        return true;
    }
    Campaign campaign{TextOf(doc["receiver"]["port"]), mode, {}};
    if (!ReadStarts(path, doc, campaign, error))
        return false;
    campaigns.push_back(std::move(campaign));
    return true;
}
