// fixora's command line: what each option sets for the run, the values it refuses, and the
// port it maps by itself when the user mapped none.
#include "app/FixoraOptions.h"
#include "app/DefaultPortMap.h"
#include "app/DeviceLine.h"
#include "control/BaudPreselection.h"
#include "gps/ProtocolSetting.h"
#include "nmea/NmeaSettings.h"
#include "platform/ConfigEnvironment.h"
#include "platform/FakeDeviceTree.h"
#include "platform/FixoraConfig.h"
#include "support/CaseName.h"
#include "support/ImpossibleNumbers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace {

// Runs the parser as main would: "fixora" stands in for the program name, so {"--scale", "3"}
// gives an argc of 3. The arguments are taken by value because argv needs writable characters, and
// the pointers in it are good only until this function returns. No null pointer follows the last
// one; argc alone marks the end.
bool Parse(std::vector<std::string> args, FixoraOptions& options, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("fixora")};
    for (std::string& a : args)
        argv.push_back(a.data());
    return options.Parse(static_cast<int>(argv.size()), argv.data(), error);
}

// One command line that must be refused, with the complete message expected for it.
struct RefusedCase {
    const char* legend;
    std::vector<std::string> args;
    const char* error;
};

// GoogleTest finds this overload through the namespace of RefusedCase, so the two must stay in the
// same one. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// Rows that need a capture which exists give /dev/null, so that the refusal comes from the option
// under test and not from the file. UnknownReceiver is typed as --receiver but reported as
// --protocol, since both spellings set the same value. SpeedEarlierBad shows that a valid later
// value does not excuse a bad earlier one.
const RefusedCase kRefused[] = {
    {"SpeedNotInTheList",
     {"--baud", "1200"},
     "--baud wants 4800, 9600, 19200, 38400, 57600 or 115200, not \"1200\""},
    {"SpeedNotANumber",
     {"--baud=fast"},
     "--baud wants 4800, 9600, 19200, 38400, 57600 or 115200, not \"fast\""},
    {"ScaleThree", {"--scale", "3"}, "--scale wants 1 or 2, not \"3\""},
    {"TalkerGL", {"--talkers", "GL"}, "--talkers wants auto, GP or any, not \"GL\""},
    {"ChecksumsOff", {"--checksums=off"}, "--checksums wants verify or ignore, not \"off\""},
    {"UnknownReceiver",
     {"--receiver", "nmea"},
     "--protocol wants psrf, pmtk, ubx, pair or auto, not \"nmea\""},
    {"EmptyPort",
     {"--port="},
     "--port wants a device such as /dev/ttyUSB0, or tcp://, udp:// or gpsd://, not \"\""},
    {"TcpWithoutPort",
     {"--port", "tcp://bench"},
     "--port wants a device or a source, not \"tcp://bench\": expected tcp://HOST:PORT, such as "
     "tcp://127.0.0.1:4001"},
    {"UnknownScheme",
     {"--port", "ftp://x:1"},
     "--port wants a device or a source, not \"ftp://x:1\": unknown source 'ftp://' (known: "
     "tcp://, udp://, gpsd://)"},
    {"ReplayAsPort",
     {"--port", "replay:///tmp/a.nmea"},
     "--port wants a device or a network source (--replay FILE plays a capture), not "
     "\"replay:///tmp/a.nmea\""},
    {"LoopWithoutReplay", {"--loop"}, "--loop needs --replay FILE"},
    {"SpeedWithoutReplay", {"--speed", "2"}, "--speed needs --replay FILE"},
    {"ReplayMissing",
     {"--replay", "/nonexistent/a.nmea"},
     "cannot read the capture /nonexistent/a.nmea: No such file or directory"},
    {"SpeedZero",
     {"--replay", "/dev/null", "--speed", "0"},
     "--speed wants a number from 0.01 to 1000, not \"0\""},
    {"SpeedEarlierBad",
     {"--replay", "/dev/null", "--speed", "inf", "--speed", "2"},
     "--speed wants a number from 0.01 to 1000, not \"inf\""},
    {"LoopWithValue", {"--replay", "/dev/null", "--loop=yes"}, "--loop takes no value"},
    {"ReplayAndPort",
     {"--replay", "/dev/null", "--port", "/dev/ttyUSB0"},
     "--port and --replay both choose what COM4: reads: give one"},
    {"ValueMissing", {"--port"}, "--port needs a value (SOURCE)"},
    {"FlagWithValue", {"--list-ports=yes"}, "--list-ports takes no value"},
    {"UnknownOption", {"--device", "/dev/ttyUSB0"}, "unknown option --device"},
    {"StrayArgument", {"/dev/ttyUSB0"}, "unexpected argument /dev/ttyUSB0"},
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

} // namespace

// The whole text is compared, so any change of wording in the parser has to be made in the table
// too.
TEST_P(RefusedTest, SaysWhatIsWrong) {
    FixoraOptions options;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, options, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(FixoraOptionsTest, RefusedTest, ::testing::ValuesIn(kRefused),
                         LegendName<RefusedCase>);

namespace {
class ImpossibleValueTest : public ::testing::TestWithParam<ImpossibleNumber> {};
} // namespace

TEST_P(ImpossibleValueTest, IsRefusedByEveryNumericOption) {
    // --speed counts only with a capture to play, so that one is given too.
    for (const std::string option : {"--baud", "--scale", "--speed"}) {
        // Made afresh for each option, so that a message left by the one before cannot satisfy the
        // check below.
        FixoraOptions options;
        std::string error;
        std::vector<std::string> args{option, std::string(GetParam().text)};
        // The command line becomes --replay /dev/null --speed VALUE. Without the capture the
        // answer would be "--speed needs --replay FILE", which says nothing about the number.
        if (option == "--speed")
            args.insert(args.begin(), {"--replay", "/dev/null"});
        EXPECT_FALSE(Parse(args, options, error)) << option;
        // rfind with position 0 looks at the start of the message only, so this means "begins
        // with": "--baud wants 4800..." gives 0, while a text that starts otherwise gives npos.
        EXPECT_EQ(error.rfind(option + std::string(" wants "), 0), 0u) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(FixoraOptionsTest, ImpossibleValueTest,
                         ::testing::ValuesIn(kImpossibleNumbers), LegendName<ImpossibleNumber>);

// Mixes "--baud=4800" with "--scale 2", and upper case with lower: ANY, UBX and Ignore are stored
// as any, ubx and ignore. The value of --protocol lands in the receiver field.
TEST(FixoraOptionsTest, ReadsEveryValueInBothSpellings) {
    FixoraOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--port", "/dev/ttyUSB0", "--baud=4800", "--scale", "2", "--talkers=ANY",
                       "--protocol", "UBX", "--checksums", "Ignore"},
                      options, error))
        << error;
    EXPECT_EQ(options.action, FixoraOptions::Action::Run);
    EXPECT_EQ(options.port, "/dev/ttyUSB0");
    EXPECT_EQ(options.baud, 4800);
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(options.talkers, "any");
    EXPECT_EQ(options.receiver, "ubx");
    EXPECT_EQ(options.checksums, "ignore");

    // A relative device path is made absolute against the current folder and its ".." is folded
    // away: gps/../link becomes link in that folder.
    FixoraOptions relative;
    ASSERT_TRUE(Parse({"--port", "gps/../link"}, relative, error));
    EXPECT_EQ(relative.port, (std::filesystem::current_path() / "link").string());

    // A source is kept as written: it is no file name to make absolute.
    FixoraOptions network;
    ASSERT_TRUE(Parse({"--port", "gpsd://localhost:2948/dev/ttyUSB0"}, network, error)) << error;
    EXPECT_EQ(network.port, "gpsd://localhost:2948/dev/ttyUSB0");

    FixoraOptions replay;
    // A real file of the source tree, because a capture that cannot be read is refused while
    // parsing.
    const std::string capture = FIXORA_SOURCE_DIR "/tests/tools/data/capture.nmea";
    ASSERT_TRUE(Parse({"--replay", capture, "--loop", "--speed=2.5"}, replay, error)) << error;
    // The capture, the loop flag and the speed travel as one source string, in the same form that
    // --port refuses from the user.
    EXPECT_EQ(replay.ReplaySource(), "replay://" + capture + "?loop&speed=2.5");
}

TEST(FixoraOptionsTest, TheManualPageNamesEveryOptionOfTheHelp) {
    std::ifstream file(FIXORA_SOURCE_DIR "/packaging/man/fixora.1.md");
    const std::string source{std::istreambuf_iterator<char>(file), {}};
    // A page that could not be opened also reads as empty; stopping here gives one clear failure
    // instead of one for each option.
    ASSERT_FALSE(source.empty());
    // The page writes \-\-port so that pandoc keeps both dashes.
    const std::string page = std::regex_replace(source, std::regex(R"(\\-)"), "-");
    const std::string help = FixoraOptions::Usage();
    // Kept in a variable, like the help text, because the iterator refers to both for as long as
    // the loop runs. The pattern stops at the first character outside the set, so "--port DEVICE"
    // yields "--port".
    const std::regex option("--[a-z0-9-]+");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        EXPECT_NE(page.find(it->str()), std::string::npos) << it->str();
}

// Neither the first nor the last option decides. Help wins over a later --version, and
// --list-ports wins over an earlier one, so the order of precedence is help, then the port list,
// then the version.
TEST(FixoraOptionsTest, HelpWinsWhereverItStands) {
    FixoraOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--help", "--list-ports", "--version"}, options, error));
    EXPECT_EQ(options.action, FixoraOptions::Action::Help);
    FixoraOptions list;
    ASSERT_TRUE(Parse({"--version", "--list-ports"}, list, error));
    EXPECT_EQ(list.action, FixoraOptions::Action::ListPorts);
}

TEST(FixoraOptionsTest, ApplyOverridesTheSettingsForThisRun) {
    KernelTempFolder home;
    ConfigEnvironment env;
    env.Set("HOME", home.Path());
    env.Set("FIXORA_PORT_COM4", "/dev/ttyS0");
    env.Set("FIXORA_LOGICAL_PIXELS_X", "96");
    FixoraConfig& config = FixoraConfig::Instance();
    // Comes after the variables are set, so the run starts from /dev/ttyS0 and 96 and the values
    // checked below differ from what was there before.
    config.Reload();

    FixoraOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--port", "/dev/ttyACM0", "--baud", "9600", "--scale", "2", "--talkers",
                       "any", "--receiver", "pmtk", "--checksums", "ignore"},
                      options, error));
    options.Apply();
    EXPECT_EQ(config.PortDevice("COM4:"), "/dev/ttyACM0");
    // 9600 is the second speed of the list that starts with 4800, hence index 1. The argument 4 is
    // the index to fall back on when no speed was preselected.
    EXPECT_EQ(BaudPreselection::ListIndex(4), 1);
    // Scale 2 doubles the 96 pixels per inch: 2 * 96 = 192.
    EXPECT_EQ(config.RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 192u);
    EXPECT_EQ(NmeaSettings::Instance().TalkersSetting(), Talkers::Any);
    EXPECT_EQ(ProtocolSetting::Instance().Family(), ReceiverProtocol::Pmtk);
    EXPECT_FALSE(NmeaSettings::Instance().VerifiesChecksums());
    // The preselection is shared by the whole process, so it is cleared again for later tests.
    // With none set, ListIndex hands back its argument.
    BaudPreselection::Set(-1);
    EXPECT_EQ(BaudPreselection::ListIndex(4), 4);
}

TEST(FixoraOptionsTest, TheOneUsbDeviceIsMappedOnlyWhenNoPortIs) {
    KernelTempFolder home;
    ConfigEnvironment env;
    env.Set("HOME", home.Path());
    FixoraConfig& config = FixoraConfig::Instance();
    config.Reload();
    FakeDeviceTree tree;
    tree.AddUsb("ttyUSB0", "1-1", "067b", "2303", "Prolific", "USB-Serial", "");
    tree.AddById("usb-Prolific_USB-Serial-if00-port0", "../../ttyUSB0");
    // The scan result is kept and used for the next three steps, in which only the port map or the
    // list passed in changes.
    const auto one = SerialDeviceList(tree.Dev(), tree.Sys()).ScanUsb();

    // A mapping of any port counts, even COM9: with COM4: still free. The empty message means that
    // nothing was mapped.
    config.SetPortDevice("COM9:", "/dev/ttyS0");
    EXPECT_EQ(DefaultPortMap::Apply(config, one), "");
    EXPECT_EQ(config.PortDevice("COM4:"), "");

    // An empty device removes the mapping. Now no port is mapped, but there is no device to choose
    // either.
    config.SetPortDevice("COM9:", "");
    EXPECT_EQ(DefaultPortMap::Apply(config, {}), "");
    EXPECT_EQ(config.PortDevice("COM4:"), "");

    // The by-id link is preferred to /dev/ttyUSB0, as its name comes from the device and not from
    // the order of plugging in.
    const std::string byId = tree.Dev() + "/serial/by-id/usb-Prolific_USB-Serial-if00-port0";
    EXPECT_EQ(DefaultPortMap::Apply(config, one),
              "COM4: is " + byId +
                  ", the one USB serial device present (--port DEVICE chooses another)");
    EXPECT_EQ(config.PortDevice("COM4:"), byId);

    // The mapping made by the step above has to go first, or it would itself keep Apply from
    // looking at the devices.
    config.SetPortDevice("COM4:", "");
    tree.AddUsb("ttyACM0", "1-2", "1546", "01a7", "u-blox AG", "GNSS", "");
    const auto two = SerialDeviceList(tree.Dev(), tree.Sys()).ScanUsb();
    const std::string message = DefaultPortMap::Apply(config, two);
    EXPECT_EQ(config.PortDevice("COM4:"), "");
    // ttyACM0 was added second but is expected directly after the heading. Only the start of each
    // entry is compared.
    EXPECT_NE(message.find("2 USB serial devices are present; choose one with --port DEVICE:\n  " +
                           tree.Dev() + "/ttyACM0  USB 1546:01a7"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("\n  " + tree.Dev() + "/ttyUSB0  USB 067b:2303"), std::string::npos);
}

// The strings are the device's own: one that carries an escape sequence or a carriage return
// must not recolour or overwrite the terminal it is listed on (--list-ports, and the message
// that names the USB devices when there are several).
TEST(FixoraOptionsTest, ControlCharactersOfTheDevicesStringsAreShownEscaped) {
    FakeDeviceTree tree;
    tree.AddUsb("ttyUSB0", "1-1", "0403", "6001", "Evil\x1b[2J", "GPS\rfake", "");
    const auto devices = SerialDeviceList(tree.Dev(), tree.Sys()).Scan();
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(devices.size(), 1u);
    // The escape byte appears as the four characters \x1b and the carriage return as the two
    // characters \r; the printable "[2J" after the escape stays as it is.
    EXPECT_EQ(DeviceLine::For(devices.front()),
              tree.Dev() + "/ttyUSB0  USB 0403:6001  Evil\\x1b[2J  GPS\\rfake");
}
