#include "FixoraOptions.h"

#include "BaudPreselection.h"
#include "FixoraConfig.h"

#include "tools/OptionTable.h"

#include <array>
#include <filesystem>
#include <string_view>

#ifndef FIXORA_VERSION
#error "FIXORA_VERSION comes from the About page's text, through CMake"
#endif

namespace {

constexpr std::array<std::string_view, 6> kBaudRates = {"4800",  "9600",  "19200",
                                                        "38400", "57600", "115200"};
constexpr std::string_view kScales[] = {"1", "2"};
constexpr const char* kLogicalPixels = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";
constexpr const char* kPortOfOption = "COM4:"; // the Settings page's default selection

} // namespace

std::string FixoraOptions::Usage() {
    return R"(Usage: fixora [OPTION]...
Opens Fixora, a diagnostic tool for a GPS receiver on a serial port: its raw NMEA
output, the decoded position, time and satellites, navigation restarts and start
tests. The port is chosen and opened on the Settings page.

Options:
  --port DEVICE      map COM4: (the Settings page's default port) to DEVICE for this
                     run, overriding the settings file and FIXORA_PORT_COM4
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
  FIXORA_PORT_COMn          the device of COMn: (COM0 to COM14); empty: unmapped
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

int FixoraOptions::BaudListIndex(int baud) {
    for (size_t i = 0; i < kBaudRates.size(); ++i) {
        if (kBaudRates[i] == std::to_string(baud))
            return static_cast<int>(i);
    }
    return -1;
}

bool FixoraOptions::Parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        // The messages are the option table's, as every Fixora program words them.
        auto take = [&](const char* valueName) {
            if (inlineValue)
                return true;
            if (i + 1 >= argc) {
                error = arg + " needs a value (" + valueName + ")";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto bad = [&](std::string_view wanted) {
            error = OptionTable::Refusal(std::string_view(arg).substr(2), wanted, value);
            return false;
        };
        auto flag = [&](Action chosen) {
            if (inlineValue) {
                error = arg + " takes no value";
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
            if (!take("DEVICE"))
                return false;
            if (value.empty())
                return bad("a device such as /dev/ttyUSB0");
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
            port = ec ? value : absolute.lexically_normal().string();
        } else if (arg == "--baud") {
            if (!take("BAUD"))
                return false;
            const auto index = OptionTable::ReadChoice("baud", value, kBaudRates, error);
            if (!index)
                return false;
            baud = std::stoi(std::string(kBaudRates[*index]));
        } else if (arg == "--scale") {
            if (!take("1|2"))
                return false;
            const auto index = OptionTable::ReadChoice("scale", value, kScales, error);
            if (!index)
                return false;
            scale = static_cast<int>(*index) + 1;
        } else if (arg == "--talkers") {
            if (!take("GP|any"))
                return false;
            talkers = FixoraConfig::TalkersValue(value);
            if (talkers.empty())
                return bad("GP or any");
        } else if (arg == "--receiver") {
            if (!take("NAME"))
                return false;
            receiver = FixoraConfig::ProtocolValue(value);
            if (receiver.empty())
                return bad("psrf, pmtk, ubx, pair or auto");
        } else {
            error = arg.starts_with("-") ? "unknown option " + arg : "unexpected argument " + arg;
            return false;
        }
    }
    return true;
}

void FixoraOptions::Apply() const {
    FixoraConfig& config = FixoraConfig::Instance();
    if (!port.empty())
        config.SetPortDevice(kPortOfOption, port);
    if (baud != 0)
        BaudPreselection::Set(BaudListIndex(baud));
    if (scale != 0)
        config.SetRegistryValue(kLogicalPixels, scale == 2 ? 192 : 96);
    if (!talkers.empty())
        config.SetNmeaTalkers(talkers);
    if (!receiver.empty())
        config.SetReceiverProtocol(receiver);
}
