/*
 * Turns the command line into checked fields, and those fields into settings. One option table
 * serves both Parse and the help text. Parse fills the fields and stops at the first bad value;
 * after it has succeeded, Apply writes the chosen ones to the configuration and the settings
 * objects. An empty string or a 0 means that an option was not given, and Apply then leaves that
 * setting alone. ReplaySource joins the three replay options into the single source that Apply
 * maps.
 */
#include "app/FixoraOptions.h"

#include "control/BaudPreselection.h"
#include "gps/BaudRates.h"
#include "gps/ProtocolSetting.h"
#include "nmea/NmeaSettings.h"

#include "platform/FixoraConfig.h"
#include "platform/PortAutoOpen.h"
#include "platform/SourceName.h"

#include "tools/cli/OptionTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifndef FIXORA_VERSION
#error "FIXORA_VERSION comes from the About page's text, through CMake"
#endif

namespace {

constexpr std::string_view kScales[] = {"1", "2"};
// The registry value behind --scale: Apply writes 96 for 1 and 192 for 2, the same two numbers the
// help gives for FIXORA_LOGICAL_PIXELS_X.
constexpr const char* kLogicalPixels = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";
// The help text spells this port out as well, so a change here has to be made there too.
constexpr const char* kPortOfOption = "COM4:"; // the Settings page's default selection
// A replay's pace, as a multiple of the recorded one.
constexpr double kMinSpeed = 0.01, kMaxSpeed = 1000;

// A file name taken from the current folder, as the user meant it.
std::string Absolute(const std::string& value) {
    // With an error_code a failed lookup of the current folder does not throw, and the value is
    // kept as typed. The normal form is worked out on the text alone: "../a.log" in /home/u/logs
    // becomes /home/u/a.log, whether or not the file exists.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
    return ec ? value : absolute.lexically_normal().string();
}

// The Baudrate list's speeds, the default marked, in lines of the help's width.
std::string BaudHelp() {
    // The widest a line may get, in characters, not counting its line feed.
    constexpr size_t kWidth = 64;
    std::string text = "preselect BAUD in the Baudrate list:";
    // Where the current line begins in text, so that text.size() - lineStart is the length of that
    // line so far.
    size_t lineStart = 0;
    for (size_t i = 0; i < BaudRates::kTexts.size(); ++i) {
        std::string word(BaudRates::kTexts[i]);
        if (static_cast<int>(i) == BaudRates::kDefaultIndex)
            word += " (the default)";
        // Puts the speeds into a sentence: of three, the first gets a comma, the second " or" and
        // the last nothing, as in "A, B or C".
        if (i + 2 < BaudRates::kTexts.size())
            word += ",";
        else if (i + 2 == BaudRates::kTexts.size())
            word += " or";
        // A word may hold spaces of its own, from " (the default)" or " or", so it is split and
        // each part may wrap. For the last part find returns npos, which min cuts to the word's
        // length; at then passes the end and the loop stops.
        for (size_t at = 0, space; at < word.size(); at = space + 1) {
            space = std::min(word.find(' ', at), word.size());
            const std::string part = word.substr(at, space - at);
            // The 1 is the space that would go before the part. The opening text is 36 characters
            // long, so a part of five gives 36 - 0 + 1 + 5 = 42 and stays on the first line; a
            // total of exactly 64 still fits.
            if (text.size() - lineStart + 1 + part.size() > kWidth) {
                text += '\n';
                // Taken after the line feed is added, so the line feed does not count towards the
                // new line's width.
                lineStart = text.size();
            } else {
                text += ' ';
            }
            text += part;
        }
    }
    return text;
}

// Each option once, for the parser and the help alike.
const OptionTable& Table() {
    // Has to stand before the table, whose baud row uses it. Both are built once, at the first
    // call, and statics end in reverse order, so this text outlives the table.
    static const std::string baudHelp = BaudHelp();
    static const OptionTable table({
        OptionTable::Heading("Options:"),
        {"port", "SOURCE",
         "map COM4: (the Settings page's default port) to SOURCE for this\n"
         "run, overriding the settings file and FIXORA_PORT_COM4: a device\n"
         "(/dev/ttyUSB0), tcp://HOST:PORT, udp://[HOST]:PORT or\n"
         "gpsd://[HOST[:PORT]][/DEVICE]"},
        {"replay", "FILE",
         "play a capture (an output log, any NMEA file) into the pages at\n"
         "its recorded pace, as COM4:, opened at the start"},
        {"loop", "", "with --replay: start again at the end"},
        {"speed", "X", "with --replay: X times the recorded pace (0.01 to 1000)"},
        {"baud", "BAUD", baudHelp},
        {"scale", "1|2",
         "draw at normal (1) or double (2) size; by default the size\n"
         "follows the screen's DPI (2 from about 144 DPI up)"},
        {"talkers", "auto|GP|any",
         "which talkers' sentences are decoded: auto (the default) takes\n"
         "GP's while the receiver sends $GPGGA or $GPRMC and every talker's\n"
         "once GGA and RMC come only from others (GN, GL, GA, GB, ...);\n"
         "GP only $GP sentences; any every talker's"},
        {"checksums", "verify|ignore",
         "verify (the default): a sentence whose checksum is wrong is shown\n"
         "and logged but not decoded, and a position that cannot be true is\n"
         "shown as none; ignore: every sentence decoded as it stands"},
        {"protocol", "NAME",
         "the receiver family the restart and development-data commands\n"
         "are sent for: psrf (the default), pmtk, ubx, pair or auto",
         0, "receiver"},
        {"list-ports", "", "list the serial devices present, one a line, and exit"},
        {"version", "", "print the version and exit", 'V'},
        {"help", "", "print this text and exit", 'h'},
    });
    return table;
}

} // namespace

// The option list is taken from the table, so it follows what the parser accepts. The text around
// it is fixed: the files, the environment variables and the exit statuses must be kept in step by
// hand with the code that reads or returns them.
std::string FixoraOptions::Usage() {
    return R"(Usage: fixora [OPTION]...
Opens Fixora, a diagnostic tool for a GPS receiver on a serial port: its raw NMEA
output, the decoded position, time and satellites, navigation restarts and start
tests. The port is chosen and opened on the Settings page.

)" + Table().HelpText() +
           R"(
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
  FIXORA_NMEA_TALKERS       auto, GP or any, as --talkers
  FIXORA_NMEA_CHECKSUMS     verify or ignore, as --checksums
  FIXORA_RECEIVER_PROTOCOL  as --protocol

Exit status: 0 when the window is closed (or after --list-ports, --version, --help),
1 when the window cannot start (no display) or that output cannot be written,
2 on a bad command line.
)";
}

std::string FixoraOptions::Version() {
    return std::string("fixora ") + FIXORA_VERSION;
}

// Matches the number's plain decimal text against the whole of each entry, so a speed that is only
// part of an entry is not found.
int FixoraOptions::BaudListIndex(int baud) {
    for (size_t i = 0; i < BaudRates::kTexts.size(); ++i) {
        if (BaudRates::kTexts[i] == std::to_string(baud))
            return static_cast<int>(i);
    }
    return -1;
}

// Fields are filled as the checks go, so after a false return some may already be set and the
// object should not be applied. The action is chosen first, yet the values are still checked:
// --help together with an empty --port is refused.
bool FixoraOptions::Parse(int argc, char** argv, std::string& error) {
    OptionTable::Values values;
    // Leaves out argv[0], the program's name; argc must be at least 1 for this range to be valid.
    if (!Table().Parse(std::vector<std::string>(argv + 1, argv + argc), values, error))
        return false;
    // The program takes options only, so the first bare word is reported and ends the parse.
    if (!values.Operands().empty()) {
        error = "unexpected argument " + values.Operands().front();
        return false;
    }
    // --help wins over the others wherever it stands; of the others, the last one given.
    for (const OptionTable::Values::Given& given : values.InOrder()) {
        if (given.name == "list-ports")
            action = Action::ListPorts;
        else if (given.name == "version")
            action = Action::Version;
    }
    if (values.Has("help"))
        action = Action::Help;

    // Every value given is checked, not only the last one, which is the one that counts.
    for (const std::string& value : values.All("port")) {
        if (value.empty()) {
            error = OptionTable::Refusal(
                "port", "a device such as /dev/ttyUSB0, or tcp://, udp:// or gpsd://", value);
            return false;
        }
        // Without a scheme the value is a device path, made absolute so that it no longer depends
        // on the current folder.
        if (!SourceName::HasScheme(value)) {
            port = Absolute(value);
            continue;
        }
        // A source is kept as written: it is no file name to make absolute.
        SourceName source;
        std::string why;
        if (!SourceName::Parse(value, source, why)) {
            error = OptionTable::Refusal("port", "a device or a source", value) + ": " + why;
            return false;
        }
        // A replay source is well formed but refused here, because --replay also makes the path
        // absolute and tests that the file can be read.
        if (source.kind == SourceName::Kind::Replay) {
            error = OptionTable::Refusal(
                "port", "a device or a network source (--replay FILE plays a capture)", value);
            return false;
        }
        port = value;
    }
    for (const std::string& value : values.All("replay")) {
        if (value.empty()) {
            error = OptionTable::Refusal("replay", "a capture file", value);
            return false;
        }
        replay = Absolute(value);
        // A capture that cannot be read is said at once, not after the window appears.
        if (::access(replay.c_str(), R_OK) != 0) {
            error = "cannot read the capture " + replay + ": " + std::strerror(errno);
            return false;
        }
    }
    loop = values.Has("loop");
    // The 0 lies below kMinSpeed, so it cannot be mistaken for a pace the user gave; ReplaySource
    // tests for it.
    const auto pace = values.Number("speed", 0, kMinSpeed, kMaxSpeed, error);
    if (!pace)
        return false;
    speed = *pace;
    // Tested only after the pace itself, so a bad --speed is reported as such first. When both
    // options are given without a capture, the message names --loop.
    if (replay.empty() && (loop || values.Has("speed"))) {
        error = std::string(loop ? "--loop" : "--speed") + " needs --replay FILE";
        return false;
    }
    // Both end up on COM4:, and Apply maps the replay second, so without this test the --port
    // choice would be lost without a word.
    if (!replay.empty() && !port.empty()) {
        error = "--port and --replay both choose what COM4: reads: give one";
        return false;
    }
    // From here on this local name hides the member speed: it holds the baud text, while the
    // replay pace was stored above.
    const auto speed = values.Choice("baud", "", BaudRates::kTexts, error);
    // The scale is looked at only when the baud was accepted. A refused baud makes size empty too,
    // so one test covers both and error still holds the first refusal.
    const auto size = speed ? values.Choice("scale", "", kScales, error) : std::nullopt;
    if (!size)
        return false;
    // An empty text means that the option was not given and becomes 0, which Apply passes over;
    // "2" for the scale becomes 2.
    baud = speed->empty() ? 0 : std::stoi(*speed);
    scale = size->empty() ? 0 : std::stoi(*size);
    for (const std::string& value : values.All("talkers")) {
        const auto choice = NmeaSettings::TalkersFrom(value);
        if (!choice) {
            error = OptionTable::Refusal("talkers", "auto, GP or any", value);
            return false;
        }
        // Stores the choice's own name and not the typed text, so the field has one spelling for
        // each choice.
        talkers = TalkerChoice::Name(*choice);
    }
    for (const std::string& value : values.All("checksums")) {
        const auto verify = NmeaSettings::VerifyFrom(value);
        if (!verify) {
            error = OptionTable::Refusal("checksums", NmeaSettings::ChecksumChoices(), value);
            return false;
        }
        checksums = NmeaSettings::ChecksumsName(*verify);
    }
    for (const std::string& value : values.All("protocol")) {
        // An empty result marks an unknown name, so it is refused at once and never left in the
        // field of a successful parse.
        receiver = ProtocolSetting::Canonical(value);
        if (receiver.empty()) {
            error = OptionTable::Refusal("protocol", ProtocolSetting::Choices(), value);
            return false;
        }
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
        // The %g form drops trailing zeros, so 2.0 is written as 2, and the text fits the buffer
        // with room to spare. It uses the C library's decimal sign: main calls Apply before the
        // QApplication takes over the user's locale, so 0.5 keeps its point.
        std::snprintf(text, sizeof text, "speed=%g", speed);
        options += (options.empty() ? "" : "&") + std::string(text);
    }
    return options.empty() ? source : source + "?" + options;
}

// Call it only after Parse has returned true. In main it comes before
// DefaultPortMap::NothingMapped, so a port given by --port or --replay already counts as mapped
// and the USB devices are not searched.
void FixoraOptions::Apply() const {
    FixoraConfig& config = FixoraConfig::Instance();
    if (!port.empty())
        config.SetPortDevice(kPortOfOption, port);
    if (!replay.empty()) {
        config.SetPortDevice(kPortOfOption, ReplaySource());
        // One command shows the capture: the port opens as the window appears.
        PortAutoOpen::Set(true);
    }
    // The preselection takes a place in the list and not a speed, so the number is looked up again
    // in the texts it was chosen from.
    if (baud != 0)
        BaudPreselection::Set(BaudListIndex(baud));
    if (scale != 0)
        config.SetRegistryValue(kLogicalPixels, scale == 2 ? 192 : 96);
    // The talkers and checksums must be set before the sheet is made, because its constructor
    // restarts the sentence gate with the settings of that moment.
    if (!talkers.empty())
        NmeaSettings::Instance().SetTalkers(talkers);
    if (!checksums.empty())
        NmeaSettings::Instance().SetChecksums(checksums);
    if (!receiver.empty())
        ProtocolSetting::Instance().Set(receiver);
}
