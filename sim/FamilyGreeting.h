#pragma once

#include "gps/ReceiverFamily.h"

#include <string>
#include <vector>

// What a receiver says when it starts, by family: the handset's receiver its version sentence,
// the others what receivers of their family are told apart by (and what Fixora's "auto"
// protocol listens for); and what it says once it has taken a restart, as the family table
// has it, so that fixora-ttff finds there the acknowledgement it waits for.
struct FamilyGreeting {
    static std::vector<std::string> Lines(ReceiverProtocol protocol);
    static std::vector<std::string> AfterRestart(ReceiverProtocol protocol, RestartMode mode);
};
