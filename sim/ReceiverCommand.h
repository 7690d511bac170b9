#pragma once

#include "ResetMode.h"

#include <optional>
#include <string>
#include <string_view>

// An input sentence the receiver acts on: development data on or off ($PSRF105) or a
// navigation initialisation ($PSRF101).
struct ReceiverCommand {
    enum class Kind {
        DevelopmentData,
        NavigationInit,
    };

    Kind kind = Kind::DevelopmentData;
    bool developmentDataOn = false;
    ResetMode resetMode = ResetMode::Hot;

    // Reads the body of a sentence whose checksum was right (the text between "$" and
    // "*"). Empty for anything the receiver does not act on; why is then set.
    static std::optional<ReceiverCommand> parse(std::string_view body, std::string& why);
};
