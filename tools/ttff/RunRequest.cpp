/*
 * Turns the parsed command line into a checked RunRequest. Read first tests that the required
 * options are there, then runs four readers in turn, each filling its part of the request or
 * setting the error and ending the read. The ports are read before the common speed is known, so
 * Read merges the two only once every reader has passed. After a false return the request may be
 * partly filled, and only the error is meant to be used.
 */
#include "tools/ttff/RunRequest.h"

#include "gps/BaudRates.h"
#include "gps/ProtocolSetting.h"
#include "gps/ReceiverFamily.h"
#include "nmea/NmeaSettings.h"
#include "nmea/TalkerChoice.h"
#include "tools/ttff/MultiCampaign.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr std::string_view kChecksums[] = {"verify", "ignore"};

// "hot, warm, cold or clear", as the family table names the modes.
std::string ModeNames() {
    return OptionTable::ListText(ReceiverFamily::RestartModeNames());
}

} // namespace

bool RunRequest::Read(const OptionTable::Values& values, RunRequest& request, std::string& error) {
    if (!values.Operands().empty()) {
        error = "unexpected argument " + values.Operands().front();
        return false;
    }
    if (!values.Has("port")) {
        error = "--port is required";
        return false;
    }
    if (!values.Has("mode")) {
        error = "--mode is required (" + ModeNames() + ")";
        return false;
    }
    // The || chain stops at the first reader that fails, so this order decides which of several
    // wrong values the message names.
    if (!ReadChoices(values, request, error) || !ReadPorts(values, request, error) ||
        !ReadNumbers(values, request, error) || !ReadAccuracy(values, request, error))
        return false;
    // What a port says for itself goes before what --protocol and --baud say for all.
    for (PortChoice& choice : request.ports) {
        // Both optionals hold a value from here on, which the dereferences below rely on. With
        // --baud 9600 and two ports, one asking for 4800 itself, that one keeps 4800 and the other
        // gets 9600.
        choice.protocol = choice.protocol.value_or(request.protocol);
        choice.baud = choice.baud.value_or(request.baud);
    }
    // With several ports the common fields keep what --protocol and --baud said, and each
    // receiver's own values are in its PortChoice.
    if (request.ports.size() == 1) {
        request.protocol = *request.ports.front().protocol;
        request.baud = *request.ports.front().baud;
    }
    if (!values.Has("quiet")) {
        request.settings.progress = stderr;
        // StartCampaign redraws one line in place on a terminal; redirected to a file, it writes
        // only a plain line per finished start.
        request.settings.progressIsTerminal = ::isatty(STDERR_FILENO) == 1;
    }
    return true;
}

bool RunRequest::ReadChoices(const OptionTable::Values& values, RunRequest& request,
                             std::string& error) {
    StartCampaign::Settings& settings = request.settings;
    const auto mode = ReceiverFamily::RestartModeFromName(values.Get("mode"));
    if (!mode) {
        error = OptionTable::Refusal("mode", ModeNames(), values.Get("mode"));
        return false;
    }
    settings.mode = *mode;

    const NmeaSettings& config = NmeaSettings::Instance();
    const auto protocol =
        ProtocolChoice::FromName(values.Get("protocol", ProtocolSetting::Instance().Text()));
    if (!protocol) {
        error =
            OptionTable::Refusal("protocol", ProtocolSetting::Choices(), values.Get("protocol"));
        return false;
    }
    request.protocol = *protocol;
    // The setting goes through its name, so that it and the option pass the same parser.
    const auto talkers =
        TalkerChoice::Parse(values.Get("talkers", TalkerChoice::Name(config.TalkersSetting())));
    if (!talkers) {
        error = OptionTable::Refusal("talkers", "GP, any or auto", values.Get("talkers"));
        return false;
    }
    settings.talkers = *talkers;
    // The settings' rule (the window's and fixora-decode's too) unless the option says.
    const auto checksums = values.Choice(
        "checksums", NmeaSettings::ChecksumsName(config.VerifiesChecksums()), kChecksums, error);
    if (!checksums)
        return false;
    settings.verifyChecksums = *checksums == "verify";
    settings.assumeRestart = values.Has("assume-restart");
    return true;
}

bool RunRequest::ReadPorts(const OptionTable::Values& values, RunRequest& request,
                           std::string& error) {
    const std::vector<std::string> ports = values.All("port");
    // Counted before any is parsed, so too many ports are reported even if one of them is also
    // malformed.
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
    return true;
}

bool RunRequest::ReadNumbers(const OptionTable::Values& values, RunRequest& request,
                             std::string& error) {
    std::optional<std::string> baud;
    std::optional<std::uint64_t> count, retries, maxUnconfirmed;
    std::optional<double> timeout, minTtff, settle, waitPort;
    // Each assignment yields the optional just read, and an empty one ends the chain with its
    // error set. The numbers after a name are the default, the lowest and the highest value. A
    // timeout of 0.001 s is still 1 ms once StartCampaign rounds it, and the longest, 86400 s, is
    // 86,400,000 ms, well inside 32 bits.
    if (!(baud = values.Choice("baud", "57600", BaudRates::kTexts, error)) ||
        !(count = values.Whole("count", 10, 1, 1'000'000, error)) ||
        !(timeout = values.Seconds("timeout", 300, 0.001, kLongestSeconds, error)) ||
        !(minTtff = values.Seconds("min-ttff", 1, 0, kLongestSeconds, error)) ||
        !(settle = values.Seconds("settle", 0, 0, kLongestSeconds, error)) ||
        !(waitPort = values.Seconds("wait-port", 5, 0, kLongestSeconds, error)) ||
        !(retries = values.Whole("retries", TtffLink::kReopenTries, 0, 1'000'000, error)) ||
        !(maxUnconfirmed = values.Whole("max-unconfirmed", 0, 0, 1'000'000'000, error)) ||
        !CampaignLimits::Read(values, request.limits, error))
        return false;
    request.baud = std::stoi(*baud);
    request.waitPortS = *waitPort;
    // The ceiling of 1,000,000 on retries and count keeps these casts to int from overflowing.
    request.retries = static_cast<int>(*retries);
    // Set after CampaignLimits::Read, which was handed the same struct to fill.
    request.limits.maxUnconfirmed = static_cast<long long>(*maxUnconfirmed);
    StartCampaign::Settings& settings = request.settings;
    settings.count = static_cast<int>(*count);
    settings.timeoutS = *timeout;
    settings.minTtffS = *minTtff;
    settings.settleS = *settle;
    return true;
}

// The options build on each other: --hold needs --accuracy, and both need --truth. Without
// --truth, request.accuracy stays empty and StartCampaign can end a start at its first fix that
// counts.
bool RunRequest::ReadAccuracy(const OptionTable::Values& values, RunRequest& request,
                              std::string& error) {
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
        // The default of 0 is never used, since this branch runs only when the option was given.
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
    // Stored last, so a refused value leaves no half-read accuracy settings behind.
    request.accuracy = settings;
    return true;
}
