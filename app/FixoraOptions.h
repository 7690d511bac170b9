#pragma once
// fixora's command line. Everything it sets is for this run only and overrides the settings
// file and the environment; with no options the program starts as the handset did.
#include <string>

class FixoraOptions {
public:
    enum class Action { Run, Help, Version, ListPorts };

    // False, with a message for the user in error, on an unknown option or a bad value.
    bool Parse(int argc, char** argv, std::string& error);
    // Hands the choices to the settings: the port map, the Baudrate list's preselection,
    // the display scale, the talkers and the receiver family.
    void Apply() const;

    static std::string Usage();
    static std::string Version(); // "fixora 1.1.1.0"
    // The speed's place in the Settings page's Baudrate list, or -1 for another speed.
    static int BaudListIndex(int baud);

    // The source --replay, --loop and --speed make, or empty without --replay.
    std::string ReplaySource() const;

    Action action = Action::Run;
    std::string port;   // absolute device path or a source; empty: the settings decide
    std::string replay; // absolute path of the capture to play; empty: none
    bool loop = false;
    double speed = 0;      // 0: the recorded pace
    int baud = 0;          // 0: the list's default
    int scale = 0;         // 1 or 2; 0: from the settings, else the screen
    std::string talkers;   // canonical "auto", "GP" or "any"; empty: the settings decide
    std::string checksums; // "verify" or "ignore"; empty: the settings decide
    std::string receiver;  // canonical family name; empty: the settings decide
};
