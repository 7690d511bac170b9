#pragma once
// One receiver of a campaign as its --port names it: the port, and after commas the family
// and line speed that receiver wants when they differ from --protocol and --baud:
// "/dev/ttyUSB0,protocol=ubx,baud=115200".
#include "tools/ttff/ProtocolChoice.h"

#include <optional>
#include <string>

struct PortChoice {
    std::string port;
    std::optional<ProtocolChoice> protocol;
    std::optional<int> baud;

    // False, with the message for the usage error, when a part is not port, protocol=NAME or
    // baud=BAUD, or a value is wrong.
    static bool Parse(const std::string& text, PortChoice& choice, std::string& error);
};
