#pragma once

#include "gps/ReceiverFamily.h"

#include <string>
#include <vector>

// What a receiver says when it starts and after each restart, by family: the handset's
// receiver its version sentence, the others what receivers of their family are told apart by
// (and what Fixora's "auto" protocol listens for).
struct FamilyGreeting {
    static std::vector<std::string> lines(ReceiverProtocol protocol);
};
