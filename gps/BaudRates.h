#pragma once
// The line speeds a receiver is offered at, slowest first: the Settings page's Baudrate list
// and the --baud choices of every program.
#include <array>
#include <string_view>

class BaudRates {
public:
    static constexpr std::array<std::string_view, 6> kTexts = {"4800",  "9600",  "19200",
                                                               "38400", "57600", "115200"};
    // The Settings page starts on 57600, as the handset did.
    static constexpr int kDefaultIndex = 4;
};
