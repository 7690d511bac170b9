#pragma once

#include "ResetMode.h"

#include "gps/ReceiverFamily.h"

#include <optional>
#include <string>
#include <string_view>

// A command the receiver acts on, as its family spells it in Fixora's table of receiver
// families: a restart (hot, warm, cold, clear memory) or, for the SiRF-style family, which
// alone has it, development data on or off.
struct ReceiverCommand {
    enum class Kind {
        DevelopmentData,
        NavigationInit,
    };

    Kind kind = Kind::DevelopmentData;
    bool developmentDataOn = false;
    ResetMode resetMode = ResetMode::Hot;

    // "cold start", "development data on": for the notes of --verbose.
    std::string Describe() const;

    // Reads the body of a sentence whose checksum was right (the text between "$" and "*")
    // as a receiver of family takes it. Empty for anything it does not act on; why is then
    // set.
    static std::optional<ReceiverCommand> Parse(const ReceiverFamily& family, std::string_view body,
                                                std::string& why);
    // The same for a whole UBX frame whose checksum was right.
    static std::optional<ReceiverCommand> ParseFrame(const ReceiverFamily& family,
                                                     std::string_view frame, std::string& why);
};
