/*
 * Turns the command line into settings for one run and hands them to the rest of the program.
 * Parse reads the arguments into the object's fields, checking each value as it is met and the
 * combinations of --port, --replay, --loop and --speed once all are read. Apply then passes on
 * just the fields that were given, to FixoraConfig, BaudPreselection and PortAutoOpen, so it
 * belongs after a Parse that returned true. A zero number or an empty string in a field stands for
 * an option not given.
 */
#include "FixoraOptions.h"

#include "BaudPreselection.h"
#include "FixoraConfig.h"
#include "PortAutoOpen.h"
#include "SourceName.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#ifndef FIXORA_VERSION
#error "FIXORA_VERSION comes from the About page's text, through CMake"
#endif

namespace {

// The order matters: Apply hands on a rate's position here, not the rate, so 57600 goes out as 4.
// The usage text and the --baud error message repeat these rates and change with them.
constexpr std::array kBaudRates = {4800, 9600, 19200, 38400, 57600, 115200};
constexpr const char* kLogicalPixels = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";
constexpr const char* kPortOfOption = "COM4:"; // the Settings page's default selection

// A file name taken from the current folder, as the user meant it.
std::string Absolute(const std::string& value) {
    std::error_code ec;
    // The path is made absolute and tidied as text alone, so the file need not exist: in /home/u,
    // "../a.log" becomes "/home/a.log". On failure the text stays as given.
    const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
    return ec ? value : absolute.lexically_normal().string();
}

// The whole text as a decimal number, or -1.
int Number(const std::string& text) {
    // Seven digits at most, 9999999, always fit an int, so std::stoi cannot throw. Signs and
    // spaces are refused too, which leaves -1 free to mean no number.
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

} // namespace

std::string FixoraOptions::Usage() {
    return R"(Usage: fixora [OPTION]...
Opens Fixora, a diagnostic tool for a GPS receiver on a serial port: its raw NMEA
output, the decoded position, time and satellites, navigation restarts and start
tests. The port is chosen and opened on the Settings page.

Options:
  --port SOURCE      map COM4: (the Settings page's default port) to SOURCE for this
                     run, overriding the settings file and FIXORA_PORT_COM4: a device
                     (/dev/ttyUSB0), tcp://HOST:PORT, udp://[HOST]:PORT or
                     gpsd://[HOST[:PORT]][/DEVICE]
  --replay FILE      play a capture (an output log, any NMEA file) into the pages at
                     its recorded pace, as COM4:, opened at the start
  --loop             with --replay: start again at the end
  --speed X          with --replay: X times the recorded pace (0.01 to 1000)
  --baud BAUD        preselect BAUD in the Baudrate list: 4800, 9600, 19200, 38400,
                     57600 (the default) or 115200
  --scale 1|2        draw at normal (1) or double (2) size; by default the size
                     follows the screen's DPI (2 from about 144 DPI up)
  --talkers GP|any   decode only $GP sentences (the default) or every talker's
  --receiver NAME    the receiver family the restart and development-data commands
                     are sent for: psrf (the default), pmtk, ubx, pair or auto
  --list-ports       list the serial devices present, one a line, and exit
  --version          print the version and exit
  --help, -h         print this text and exit

When no port is mapped at all (no [ports] section, no FIXORA_PORT_COMn, no --port)
and exactly one USB serial device is present, COM4: is mapped to it.

Files:
  $FIXORA_CONFIG, else $XDG_CONFIG_HOME/fixora/fixora.conf,
  else ~/.config/fixora/fixora.conf
                     the settings file: sections [ports], [files], [registry],
                     [nmea] and [receiver]; a missing file is fine

Environment (each overrides its setting in the file):
  FIXORA_CONFIG             the settings file's path
  FIXORA_PORT_COMn          the device or source of COMn: (COM0 to COM14);
                            empty: unmapped
  FIXORA_DOCUMENTS          the folder of the output and start-test logs
  FIXORA_LOGICAL_PIXELS_X   96 or 192, as --scale 1 or 2
  FIXORA_NMEA_TALKERS       GP or any, as --talkers
  FIXORA_RECEIVER_PROTOCOL  as --receiver

Exit status: 0 when the window is closed (or after --list-ports, --version, --help),
1 when the window cannot start (no display) or that output cannot be written,
2 on a bad command line.
)";
}

std::string FixoraOptions::Version() {
    return std::string("fixora ") + FIXORA_VERSION;
}

// Serves Parse as the test for a permitted rate and Apply as the lookup of its position; -1 means
// the rate is not in the list.
int FixoraOptions::BaudListIndex(int baud) {
    for (size_t i = 0; i < kBaudRates.size(); ++i) {
        if (kBaudRates[i] == baud)
            return static_cast<int>(i);
    }
    return -1;
}

// On false, error holds the message and the fields read so far keep their values, even a refused
// one such as a baud of -1. A repeated option overwrites the earlier value: "--scale 1 --scale 2"
// leaves 2.
bool FixoraOptions::Parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--replay=a=b.log" gives the value "a=b.log". An argument
        // without the leading "--" stays whole and is reported whole.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        // Fetches the option's value from after the "=" or else from the next argument. Stepping i
        // here keeps the loop from reading that argument as an option, and a value may itself
        // begin with a dash.
        auto take = [&] {
            if (inlineValue)
                return true;
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Returns false in every case, so a branch can report and leave in one statement.
        auto bad = [&](const std::string& expected) {
            error = "bad value '";
            error += value;
            error += "' for ";
            error += arg;
            error += ": expected ";
            error += expected;
            return false;
        };
        // Parsing goes on after such an option, so a later mistake still fails the whole command
        // line. Between --version and --list-ports the last one given wins.
        auto flag = [&](Action chosen) {
            if (inlineValue) {
                error = "option " + arg + " takes no value";
                return false;
            }
            // --help wins over the others wherever it stands.
            if (action != Action::Help)
                action = chosen;
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!flag(Action::Help))
                return false;
        } else if (arg == "--version") {
            if (!flag(Action::Version))
                return false;
        } else if (arg == "--list-ports") {
            if (!flag(Action::ListPorts))
                return false;
        } else if (arg == "--port") {
            if (!take())
                return false;
            if (value.empty())
                return bad("a device such as /dev/ttyUSB0, or tcp://, udp:// or gpsd://");
            // A source with a scheme is kept as written. Absolute would take it for a file name
            // and fold its double slash into one.
            if (SourceName::HasScheme(value)) {
                SourceName source;
                std::string why;
                if (!SourceName::Parse(value, source, why)) {
                    error = "bad value '";
                    error += value;
                    error += "' for --port: ";
                    error += why;
                    return false;
                }
                if (source.kind == SourceName::Kind::Replay)
                    return bad("a device or a network source (--replay FILE plays a capture)");
                port = value;
            } else {
                port = Absolute(value);
            }
        } else if (arg == "--replay") {
            if (!take())
                return false;
            if (value.empty())
                return bad("a capture file");
            replay = Absolute(value);
            // A capture that cannot be read is said at once, not after the window appears.
            if (::access(replay.c_str(), R_OK) != 0) {
                error = "cannot read the capture ";
                error += replay;
                error += ": ";
                error += std::strerror(errno);
                return false;
            }
        } else if (arg == "--loop") {
            // Checked here and not through flag, which would also change the action.
            if (inlineValue) {
                error = "option --loop takes no value";
                return false;
            }
            loop = true;
        } else if (arg == "--speed") {
            if (!take())
                return false;
            char* tail = nullptr;
            speed = std::strtod(value.c_str(), &tail);
            // Text left after the number, as in "2x", is refused. The range test is written as a
            // negation so that NaN, which fails every comparison, is refused as well. Zero lies
            // outside the range and so can mean that no speed was given.
            if (value.empty() || *tail != 0 || !(speed >= 0.01 && speed <= 1000))
                return bad("a number from 0.01 to 1000");
        } else if (arg == "--baud") {
            if (!take())
                return false;
            baud = Number(value);
            // Text that is no number arrives as -1, which is in no list, so this one test covers
            // both mistakes.
            if (BaudListIndex(baud) < 0)
                return bad("4800, 9600, 19200, 38400, 57600 or 115200");
        } else if (arg == "--scale") {
            if (!take())
                return false;
            scale = Number(value);
            if (scale != 1 && scale != 2)
                return bad("1 or 2");
        } else if (arg == "--talkers") {
            if (!take())
                return false;
            talkers = FixoraConfig::TalkersValue(value);
            if (talkers.empty())
                return bad("GP or any");
        } else if (arg == "--receiver") {
            if (!take())
                return false;
            receiver = FixoraConfig::ProtocolValue(value);
            if (receiver.empty())
                return bad("psrf, pmtk, ubx, pair or auto");
        } else {
            // Any "=value" part is already cut off here, so "--foo=1" is reported as "--foo".
            error = arg.starts_with("-") ? "unknown option " + arg
                                         : "unexpected argument '" + arg + "'";
            return false;
        }
    }
    // Waits until all arguments are read, because --loop or --speed may stand before --replay.
    // With both given and no capture, the message names --loop.
    if (replay.empty() && (loop || speed != 0)) {
        error = std::string(loop ? "--loop" : "--speed") + " needs --replay FILE";
        return false;
    }
    if (!replay.empty() && !port.empty()) {
        error = "--port and --replay both choose what COM4: reads: give one";
        return false;
    }
    return true;
}

std::string FixoraOptions::ReplaySource() const {
    if (replay.empty())
        return {};
    std::string source = "replay://" + replay;
    std::string options;
    if (loop)
        options += "loop";
    if (speed != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "speed=%g", speed);
        options += (options.empty() ? "" : "&") + std::string(text);
    }
    return options.empty() ? source : source + "?" + options;
}

// Options not given are skipped, so values from the settings file or the environment stay in
// force. What is set in FixoraConfig here is a run-time value, which its Reload drops.
void FixoraOptions::Apply() const {
    FixoraConfig& config = FixoraConfig::Instance();
    if (!port.empty())
        config.SetPortDevice(kPortOfOption, port);
    if (!replay.empty()) {
        // Uses the same port name as --port; Parse refuses the two together, so neither mapping
        // overwrites the other.
        config.SetPortDevice(kPortOfOption, ReplaySource());
        // One command shows the capture: the port opens as the window appears.
        PortAutoOpen::Set(true);
    }
    if (baud != 0)
        BaudPreselection::Set(BaudListIndex(baud));
    if (scale != 0)
        config.SetRegistryValue(kLogicalPixels, scale == 2 ? 192 : 96);
    if (!talkers.empty())
        config.SetNmeaTalkers(talkers);
    if (!receiver.empty())
        config.SetReceiverProtocol(receiver);
}
