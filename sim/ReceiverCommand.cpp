#include "ReceiverCommand.h"

#include <charconv>
#include <vector>

namespace {

// $PSRF101,X,Y,Z,ClkOffset,TimeOfWeek,WeekNo,Channels,ResetCfg
constexpr std::size_t kNavInitFields = 9;

std::vector<std::string_view> Split(std::string_view body) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = body.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(body.substr(start));
            return fields;
        }
        fields.push_back(body.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IsNumber(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

ReceiverCommand RestartCommand(RestartMode mode) {
    ReceiverCommand command;
    command.kind = ReceiverCommand::Kind::NavigationInit;
    command.restartMode = mode;
    return command;
}

// The reset configuration of one of the table's $PSRF101 sentences: its last field.
std::string_view ResetField(std::string_view sentence) {
    const std::size_t star = sentence.rfind('*');
    const std::size_t comma = sentence.rfind(',', star);
    return sentence.substr(comma + 1, star - comma - 1);
}

// A $PSRF101 with any seed: a receiver of this family takes the seed position, clock, time
// and channel count as given (the simulated receiver stays where it is and keeps its own
// clock), and restarts as the table's sentence with the same reset configuration does.
std::optional<ReceiverCommand> SirfStart(std::string_view body, std::string& why) {
    const std::vector<std::string_view> fields = Split(body);
    if (fields[0] == "PSRF105") {
        why = "development-data sentence needs one field, 0 or 1";
        return std::nullopt;
    }
    if (fields[0] != "PSRF101") {
        why = "not a sentence this receiver takes";
        return std::nullopt;
    }
    if (fields.size() != kNavInitFields) {
        why = "navigation-initialisation sentence needs 8 fields";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < kNavInitFields; ++i) {
        if (!IsNumber(fields[i])) {
            why = "navigation-initialisation field " + std::to_string(i) + " is not a number";
            return std::nullopt;
        }
    }
    for (const RestartMode mode : kRestartModes) {
        if (ReceiverCommand::ResetConfig(mode) == fields[kNavInitFields - 1]) {
            return RestartCommand(mode);
        }
    }
    why = "reset configuration is not 1, 2, 4 or 8";
    return std::nullopt;
}

std::string NotTaken(const ReceiverFamily& family, std::string_view what) {
    return std::string(what) + " is not a command of a " + std::string(family.name) + " receiver";
}

} // namespace

std::string ReceiverCommand::Describe() const {
    if (kind == Kind::DevelopmentData) {
        return developmentDataOn ? "development data on" : "development data off";
    }
    return std::string(ReceiverFamily::RestartModeName(restartMode)) + " start";
}

std::optional<ReceiverCommand> ReceiverCommand::Parse(const ReceiverFamily& family,
                                                      std::string_view body, std::string& why) {
    // Spelt as the table spells it (upper-case checksum, CR LF), the sentence is one of the
    // family's commands byte for byte or none of them.
    const std::string sentence = ReceiverFamily::NmeaSentence(body);
    if (const auto mode = family.RestartOf(sentence)) {
        return RestartCommand(*mode);
    }
    if (family.HasDevelopmentData() &&
        (sentence == family.developmentDataOn || sentence == family.developmentDataOff)) {
        ReceiverCommand command;
        command.kind = Kind::DevelopmentData;
        command.developmentDataOn = sentence == family.developmentDataOn;
        return command;
    }
    if (family.protocol == ReceiverProtocol::Psrf) {
        return SirfStart(body, why);
    }
    why = NotTaken(family, "this sentence");
    return std::nullopt;
}

std::optional<ReceiverCommand> ReceiverCommand::ParseFrame(const ReceiverFamily& family,
                                                           std::string_view frame,
                                                           std::string& why) {
    if (const auto mode = family.RestartOf(frame)) {
        return RestartCommand(*mode);
    }
    why = NotTaken(family, "this UBX frame");
    return std::nullopt;
}

std::string_view ReceiverCommand::ResetConfig(RestartMode mode) {
    return ResetField(ReceiverFamily::For(ReceiverProtocol::Psrf).Restart(mode));
}
