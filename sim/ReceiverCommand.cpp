#include "ReceiverCommand.h"

#include <charconv>
#include <vector>

namespace {

// $PSRF101,X,Y,Z,ClkOffset,TimeOfWeek,WeekNo,Channels,ResetCfg
constexpr std::size_t kNavInitFields = 9;

std::vector<std::string_view> split(std::string_view body) {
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

std::optional<long> number(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<ReceiverCommand> ReceiverCommand::parse(std::string_view body, std::string& why) {
    const std::vector<std::string_view> fields = split(body);
    ReceiverCommand command;
    if (fields[0] == "PSRF105") {
        if (fields.size() != 2 || (fields[1] != "0" && fields[1] != "1")) {
            why = "development-data sentence needs one field, 0 or 1";
            return std::nullopt;
        }
        command.kind = Kind::DevelopmentData;
        command.developmentDataOn = fields[1] == "1";
        return command;
    }
    if (fields[0] == "PSRF101") {
        if (fields.size() != kNavInitFields) {
            why = "navigation-initialisation sentence needs 8 fields";
            return std::nullopt;
        }
        // The seed position, clock, time and channel count are accepted as given: the
        // simulated receiver stays where it is and keeps its own clock.
        for (std::size_t i = 1; i < kNavInitFields; ++i) {
            if (!number(fields[i])) {
                why = "navigation-initialisation field " + std::to_string(i) + " is not a number";
                return std::nullopt;
            }
        }
        const auto mode = resetModeFromConfig(*number(fields[kNavInitFields - 1]));
        if (!mode) {
            why = "reset configuration is not 1, 2, 4 or 8";
            return std::nullopt;
        }
        command.kind = Kind::NavigationInit;
        command.resetMode = *mode;
        return command;
    }
    why = "not a sentence this receiver takes";
    return std::nullopt;
}
