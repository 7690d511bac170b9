#pragma once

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
    RestartMode restartMode = RestartMode::Hot;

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

    // The reset configuration of a restart, the last field of its $PSRF101 as the family
    // table spells it: "1", "2", "4" or "8". --boot and the TTFF log name restarts by it too.
    static std::string_view ResetConfig(RestartMode mode);
};
