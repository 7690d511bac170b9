// The settings file, the environment that overrides it, the registry values read from it, and
// the default documents folder made on first use.
#include "ConfigEnvironment.h"
#include "FileApi.h"
#include "FixoraConfig.h"
#include "KernelTempFolder.h"
#include "RegistryApi.h"
#include "SerialPseudoTerminal.h"
#include "gps/ProtocolSetting.h"
#include "gps/ReaderSetting.h"
#include "nmea/NmeaSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ConfigSettingsTest : public ::testing::Test {
protected:
    // HOME leads to the test's own folder, so that ~ and the default folders resolve there and not
    // in the user's home.
    void SetUp() override { m_env.Set("HOME", m_home.Path()); }

    // Writes the settings file where FIXORA_CONFIG points, and reads it.
    void Load(const std::string& text) {
        // The file and the variable naming it must both be in place before Reload. Settings
        // changed at run time are replaced by this call, and variables set earlier in the test
        // take part in it.
        m_home.Write("fixora.conf", text);
        m_env.Set("FIXORA_CONFIG", m_home.PathOf("fixora.conf"));
        Config().Reload();
    }
    static FixoraConfig& Config() { return FixoraConfig::Instance(); }

    // Reloads on a thread of its own, so that a settings file that blocks or never ends fails
    // the test instead of hanging it. The limit guards against a hang; it measures nothing.
    static void ReloadOrGiveUp() {
        // The promise is shared with the detached thread, so it still exists if this function
        // stops waiting before the thread is done.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        std::thread([done] {
            FixoraConfig::Instance().Reload();
            done->set_value();
        }).detach();
        if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "reading the settings did not end\n");
            // Ends the whole test program at once, without running destructors that the stuck
            // thread might still depend on.
            std::_Exit(1); // the reading thread cannot be stopped
        }
    }

    // Members are destroyed in reverse order, so m_env puts the environment back and reloads the
    // settings while m_home still exists. Swapping the two would break that.
    KernelTempFolder m_home;
    ConfigEnvironment m_env;
};

// The spellings differ on purpose: a key with a colon, one in lower case with spaces around it, a
// section name with a capital, the long and the short name of the registry root, and a decimal and
// a hexadecimal number. All must be read without a warning.
const char* const kSettings = R"(# Fixora settings
; both comment styles
[ports]
COM4=/dev/ttyUSB0
COM5: = /dev/ttyACM0
  com6  =  /dev/rfcomm0
COM12=~/gps

[files]
documents = ~/gps-logs/

[Registry]
HKLM\Drivers\Display\GPE\LogicalPixelsX=192
HKEY_LOCAL_MACHINE\Software\Fixora\Flags=0x1F
)";

} // namespace

TEST_F(ConfigSettingsTest, ReadsPortsDocumentsAndRegistryValues) {
    testing::internal::CaptureStderr();
    Load(kSettings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Lookups ignore letter case, a leading zero and a missing colon. An unmapped port such as
    // COM7: and a name that is no port at all, such as LPT1:, both give an empty device.
    struct Port {
        const char* name;
        std::string device;
    } ports[] = {
        {"COM4:", "/dev/ttyUSB0"},
        {"COM4", "/dev/ttyUSB0"},
        {"com04:", "/dev/ttyUSB0"},
        {"COM5:", "/dev/ttyACM0"},
        {"COM6:", "/dev/rfcomm0"},
        {"COM12:", m_home.PathOf("gps")},
        {"COM7:", ""},
        {"COM:", ""},
        {"LPT1:", ""},
    };
    for (const auto& p : ports)
        EXPECT_EQ(Config().PortDevice(p.name), p.device) << p.name;

    // The leading ~ became HOME and the slash at the end of the value was dropped.
    EXPECT_EQ(Config().DocumentsFolder(), m_home.PathOf("gps-logs"));
    EXPECT_FALSE(Config().DocumentsFolderIsDefault());
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 192u);
    EXPECT_EQ(Config().RegistryValue("hklm\\drivers\\display\\gpe\\logicalpixelsx"), 192u);
    // The file spells this root HKEY_LOCAL_MACHINE; the lookup finds it under HKLM, so both names
    // lead to one entry.
    EXPECT_EQ(Config().RegistryValue("HKLM\\Software\\Fixora\\Flags"), 0x1Fu);
    EXPECT_EQ(Config().RegistryValue("HKLM\\Software\\Fixora\\Other"), std::nullopt);
    EXPECT_EQ(Config().FilePath(), m_home.PathOf("fixora.conf"));
}

TEST_F(ConfigSettingsTest, MalformedLinesAreSkippedWithAWarningNamingFileAndLine) {
    const char* text = "COM4=/dev/ttyS0\n"              // 1: before any section
                       "[ports]\n"                      // 2
                       "COM3 /dev/ttyS3\n"              // 3: no '='
                       "=/dev/ttyS3\n"                  // 4: no key
                       "PORT3=/dev/ttyS3\n"             // 5: not a port name
                       "COM3=dev/ttyS3\n"               // 6: relative device
                       "COM2=/dev/ttyS2\n"              // 7: fine, after the bad ones
                       "[files\n"                       // 8: header without ]
                       "documents=/ignored\n"           // 9: under the broken header
                       "[files]\n"                      // 10
                       "folder=/tmp\n"                  // 11: unknown key
                       "[registry]\n"                   // 12
                       "HKLM\\Drivers\\A=12abc\n"       // 13: not a number
                       "HKLM\\Drivers\\B=0x100000000\n" // 14: beyond 32 bits
                       "HKCU\\Software\\C=1\n"          // 15: other root
                       "HKLM\\Drivers\\D=-1\n"          // 16: negative
                       "HKLM\\Drivers\\E=7\n"           // 17: fine
                       "[colours]\n"                    // 18: unknown section
                       "background=black\n";            // 19: under it, not reported again
    testing::internal::CaptureStderr();
    Load(text);
    std::string warnings = testing::internal::GetCapturedStderr();

    const int bad[] = {1, 3, 4, 5, 6, 8, 11, 13, 14, 15, 16, 18};
    for (int line : bad)
        EXPECT_NE(warnings.find(m_home.PathOf("fixora.conf") + ":" + std::to_string(line) + ":"),
                  std::string::npos)
            << "no warning for line " << line << " in:\n"
            << warnings;
    // One line of output for each bad line. A warning about a good line, or a second one about the
    // same line, would raise the count above twelve.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), std::size(bad)) << warnings;

    // Reading goes on after a bad line, and a later good one still counts.
    EXPECT_EQ(Config().PortDevice("COM2:"), "/dev/ttyS2");
    EXPECT_EQ(Config().PortDevice("COM3:"), "");
    EXPECT_EQ(Config().PortDevice("COM4:"), "");
    // The documents line under the broken header must not be taken for part of the files section.
    EXPECT_TRUE(Config().DocumentsFolderIsDefault());
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\E"), 7u);
    for (const char* key : {"HKLM\\Drivers\\A", "HKLM\\Drivers\\B", "HKLM\\Drivers\\D"})
        EXPECT_EQ(Config().RegistryValue(key), std::nullopt) << key;
}

// Only the ports the Settings page lists have a name; every program resolves names here.
TEST(ConfigPortNames, AreComZeroToComFourteenInAnySpelling) {
    struct Case {
        const char* name;
        const char* key;
    };
    // The key is the one spelling under which a port is stored: upper case, no leading zero, a
    // colon at the end. An empty key means the text names no port, which covers numbers above 14,
    // trailing letters and device paths.
    for (const Case& c :
         {Case{"COM4:", "COM4:"}, Case{"com4", "COM4:"}, Case{"COM04:", "COM4:"},
          Case{"COM0", "COM0:"}, Case{"COM14:", "COM14:"}, Case{"COM15:", ""}, Case{"COM99", ""},
          Case{"COM1234567:", ""}, Case{"COM:", ""}, Case{"COM-1:", ""}, Case{"COM4x:", ""},
          Case{"", ""}, Case{"/dev/ttyS0", ""}})
        EXPECT_EQ(FixoraConfig::PortKey(c.name), c.key) << c.name;
    EXPECT_EQ(FixoraConfig::PortNames(), "COM0: to COM14:");
}

TEST_F(ConfigSettingsTest, TheEnvironmentOverridesTheFile) {
    m_env.Set("FIXORA_PORT_COM4", "/dev/pts/9");
    // The file has no line for COM2, so a variable can add a port as well as replace one.
    m_env.Set("FIXORA_PORT_COM2", "/dev/ttyS1");
    // Set but empty differs from unset: COM5 loses the device that the file gives it, while COM6,
    // which has no variable, keeps its own.
    m_env.Set("FIXORA_PORT_COM5", "");
    m_env.Set("FIXORA_DOCUMENTS", "/srv/gps");
    m_env.Set("FIXORA_LOGICAL_PIXELS_X", "192");
    Load("[ports]\nCOM4=/dev/ttyUSB0\nCOM5=/dev/ttyACM0\nCOM6=/dev/ttyS6\n"
         "[files]\ndocuments=/home/x\n"
         "[registry]\nHKLM\\Drivers\\Display\\GPE\\LogicalPixelsX=96\n");
    EXPECT_EQ(Config().PortDevice("COM4:"), "/dev/pts/9");
    EXPECT_EQ(Config().PortDevice("COM2:"), "/dev/ttyS1");
    EXPECT_EQ(Config().PortDevice("COM5:"), "") << "an empty variable unmaps the port";
    EXPECT_EQ(Config().PortDevice("COM6:"), "/dev/ttyS6");
    EXPECT_EQ(Config().DocumentsFolder(), "/srv/gps");
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 192u);
}

TEST_F(ConfigSettingsTest, APortMapsToANetworkSourceAsToADevice) {
    m_env.Set("FIXORA_PORT_COM3", "gpsd:///dev/ttyUSB1");
    testing::internal::CaptureStderr();
    Load("[ports]\nCOM4=tcp://bench.lab:4001\nCOM5=udp://:10110\nCOM6=tcp://bench\n"
         "COM7=smb://share/gps\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Config().PortDevice("COM4:"), "tcp://bench.lab:4001");
    EXPECT_EQ(Config().PortDevice("COM5:"), "udp://:10110");
    EXPECT_EQ(Config().PortDevice("COM3:"), "gpsd:///dev/ttyUSB1");
    // A source that cannot be right is refused where it is written, not at the open.
    EXPECT_EQ(Config().PortDevice("COM6:"), "");
    EXPECT_EQ(Config().PortDevice("COM7:"), "");
    EXPECT_NE(warnings.find(":4: expected tcp://HOST:PORT"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(":5: unknown source 'smb://'"), std::string::npos) << warnings;
}

TEST_F(ConfigSettingsTest, TalkersAndProtocolComeFromTheFileTheEnvironmentOrTheCommandLine) {
    // The program's own sections, read through the settings file's reader.
    struct View {
        std::string NmeaTalkers() const {
            return TalkerChoice::Name(NmeaSettings::Instance().TalkersSetting());
        }
        std::string NmeaChecksums() const {
            return NmeaSettings::ChecksumsName(NmeaSettings::Instance().VerifiesChecksums());
        }
        std::string ReceiverProtocol() const { return ProtocolSetting::Instance().Text(); }
        bool SetReceiverProtocol(const char* text) { return ProtocolSetting::Instance().Set(text); }
        bool SetNmeaTalkers(const char* text) { return NmeaSettings::Instance().SetTalkers(text); }
    };
    // Hides the fixture's Config within this test, so the checks read like those elsewhere. Load
    // still reloads through the fixture's own one.
    const auto Config = [] { return View(); };
    // An empty file gives the defaults, and the later checks for refused values depend on them.
    Load("");
    EXPECT_EQ(Config().NmeaTalkers(), "auto") << "GP on a GP receiver, any on another";
    EXPECT_EQ(Config().NmeaChecksums(), "verify");
    EXPECT_EQ(Config().ReceiverProtocol(), "psrf");

    // Values are matched in any letter case and reported in one fixed spelling: ANY comes back as
    // any, and Ubx as ubx.
    Load("[nmea]\ntalkers = ANY\nchecksums = Ignore\n[receiver]\nprotocol = Ubx\n");
    EXPECT_EQ(Config().NmeaTalkers(), "any");
    EXPECT_EQ(Config().NmeaChecksums(), "ignore");
    EXPECT_EQ(Config().ReceiverProtocol(), "ubx");

    m_env.Set("FIXORA_NMEA_TALKERS", "gp");
    m_env.Set("FIXORA_NMEA_CHECKSUMS", "VERIFY");
    m_env.Set("FIXORA_RECEIVER_PROTOCOL", "auto");
    Load("[nmea]\ntalkers = any\nchecksums = ignore\n[receiver]\nprotocol = pmtk\n");
    // Each of the three variables wins over a file value that is valid by itself.
    EXPECT_EQ(Config().NmeaTalkers(), "GP");
    EXPECT_EQ(Config().NmeaChecksums(), "verify");
    EXPECT_EQ(Config().ReceiverProtocol(), "auto");
    m_env.Set("FIXORA_NMEA_TALKERS", "AUTO");
    Load("[nmea]\ntalkers = any\n");
    EXPECT_EQ(Config().NmeaTalkers(), "auto");
    // The variable is set back to gp so that the next load has a valid talker choice beside the
    // file's bad one.
    m_env.Set("FIXORA_NMEA_TALKERS", "gp");

    // A value that names no choice changes nothing, there or at run time.
    m_env.Set("FIXORA_RECEIVER_PROTOCOL", "nmea");
    m_env.Set("FIXORA_NMEA_CHECKSUMS", "off");
    testing::internal::CaptureStderr();
    // Each setting fails differently here. Talkers are bad in the file but good in the variable,
    // the protocol is bad in the variable but good in the file, and checksums are bad in both.
    Load("[nmea]\ntalkers = GN\nchecksums = no\n[receiver]\nprotocol = pair\n");
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("fixora.conf:2"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("fixora.conf:3"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("FIXORA_RECEIVER_PROTOCOL"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("FIXORA_NMEA_CHECKSUMS"), std::string::npos) << warnings;
    // With both sources refused the default remains. For the protocol the refused variable lets
    // the file's pair through.
    EXPECT_EQ(Config().NmeaChecksums(), "verify");
    EXPECT_EQ(Config().NmeaTalkers(), "GP");
    EXPECT_EQ(Config().ReceiverProtocol(), "pair");
    // A refused value at run time returns false and leaves the present choice as it was.
    EXPECT_FALSE(Config().SetReceiverProtocol("sirf"));
    EXPECT_EQ(Config().ReceiverProtocol(), "pair");
    EXPECT_TRUE(Config().SetNmeaTalkers("Any"));
    EXPECT_EQ(Config().NmeaTalkers(), "any");

    // The reader reads again at once after every read unless told to gather a busy line.
    Load("");
    EXPECT_FALSE(ReaderSetting::Instance().Gathers());
    Load("[reader]\ngather = On\n");
    EXPECT_TRUE(ReaderSetting::Instance().Gathers());
    m_env.Set("FIXORA_READER_GATHER", "off");
    Load("[reader]\ngather = on\n");
    EXPECT_FALSE(ReaderSetting::Instance().Gathers());
    m_env.Set("FIXORA_READER_GATHER", "sometimes");
    testing::internal::CaptureStderr();
    // Both the file's yes and the variable's value are refused, so gathering stays off as by
    // default, with one warning text sought for each source.
    Load("[reader]\ngather = yes\n");
    const std::string gatherWarnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(gatherWarnings.find("fixora.conf:2"), std::string::npos) << gatherWarnings;
    EXPECT_NE(gatherWarnings.find("FIXORA_READER_GATHER"), std::string::npos) << gatherWarnings;
    EXPECT_FALSE(ReaderSetting::Instance().Gathers());
    // Removed because the loads below set gather in the file, which this variable could override.
    m_env.Unset("FIXORA_READER_GATHER");

    // The console is paced unless told to show lines at once.
    Load("");
    EXPECT_TRUE(ReaderSetting::Instance().PacesConsole());
    Load("[reader]\nconsole = At Once\ngather = on\n");
    EXPECT_FALSE(ReaderSetting::Instance().PacesConsole());
    EXPECT_TRUE(ReaderSetting::Instance().Gathers());
    m_env.Set("FIXORA_READER_CONSOLE", "paced");
    Load("[reader]\nconsole = at once\n");
    EXPECT_TRUE(ReaderSetting::Instance().PacesConsole());
    m_env.Unset("FIXORA_READER_CONSOLE");
    testing::internal::CaptureStderr();
    // The key stands twice. The bad second line is reported and does not undo the good first one.
    Load("[reader]\nconsole = at once\nconsole = slowly\n");
    const std::string consoleWarnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(consoleWarnings.find("fixora.conf:3"), std::string::npos) << consoleWarnings;
    EXPECT_FALSE(ReaderSetting::Instance().PacesConsole()) << "the value before it stays";
    // Puts the settings back to their defaults before the next check.
    Load("");

    // The program's sections are known to the reader with their keys.
    testing::internal::CaptureStderr();
    Load("[nmea]\nmode = 1\n[receiver]\nspeed = 2\n[colours]\n");
    const std::string unknown = testing::internal::GetCapturedStderr();
    // These texts are compared in full, including the lists of known keys and sections in their
    // order. Adding a section or a key to the program changes what is expected here.
    for (const char* said :
         {":2: unknown key \"mode\" (known: talkers, checksums); ignored\n",
          ":4: unknown key \"speed\" (known: protocol); ignored\n",
          ":5: unknown section [colours] (known: ports, files, registry, nmea, reader, receiver); "
          "ignored\n"})
        EXPECT_NE(unknown.find(said), std::string::npos) << said << " in:\n" << unknown;
}

TEST_F(ConfigSettingsTest, ABadEnvironmentValueIsIgnoredWithAWarning) {
    m_env.Set("FIXORA_LOGICAL_PIXELS_X", "lots");
    // The name has the prefix of a port variable, but USB is no port name, so the variable is
    // reported instead of mapping anything.
    m_env.Set("FIXORA_PORT_USB", "/dev/ttyUSB0");
    testing::internal::CaptureStderr();
    Load("[registry]\nHKLM\\Drivers\\Display\\GPE\\LogicalPixelsX=96\n");
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("FIXORA_LOGICAL_PIXELS_X"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("FIXORA_PORT_USB"), std::string::npos) << warnings;
    // A refused override counts as absent, and the file's value shows through.
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 96u);
}

TEST_F(ConfigSettingsTest, TheFileIsLookedForInTheConfigFolders) {
    std::filesystem::create_directories(m_home.PathOf("xdg/fixora"));
    std::filesystem::create_directories(m_home.PathOf(".config/fixora"));
    // Both files exist and map the same port to different devices, so the device found tells which
    // file was read.
    m_home.Write("xdg/fixora/fixora.conf", "[ports]\nCOM1=/dev/xdg\n");
    m_home.Write(".config/fixora/fixora.conf", "[ports]\nCOM1=/dev/home\n");

    m_env.Set("XDG_CONFIG_HOME", m_home.PathOf("xdg"));
    // Reload is called directly, as Load would set FIXORA_CONFIG and so skip the search that is
    // tested here.
    Config().Reload();
    EXPECT_EQ(Config().PortDevice("COM1:"), "/dev/xdg");
    EXPECT_EQ(Config().FilePath(), m_home.PathOf("xdg/fixora/fixora.conf"));

    m_env.Unset("XDG_CONFIG_HOME");
    // With the variable gone the search falls back to .config under HOME.
    Config().Reload();
    EXPECT_EQ(Config().PortDevice("COM1:"), "/dev/home");
    EXPECT_EQ(Config().FilePath(), m_home.PathOf(".config/fixora/fixora.conf"));
}

TEST_F(ConfigSettingsTest, WithoutAFileTheDefaultsHoldQuietly) {
    // FIXORA_CONFIG is unset and the folders under HOME hold no file. That is a normal start and
    // must print nothing, unlike a file that was named but is missing.
    testing::internal::CaptureStderr();
    Config().Reload();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Config().PortDevice("COM4:"), "");
    EXPECT_EQ(Config().DocumentsFolder(), m_home.PathOf("Documents"));
    EXPECT_TRUE(Config().DocumentsFolderIsDefault());
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), std::nullopt);
}

TEST_F(ConfigSettingsTest, AFileNamedExplicitlyButMissingIsReported) {
    // Naming a file says that one is meant to exist, so its absence is reported, though the
    // defaults still apply.
    m_env.Set("FIXORA_CONFIG", m_home.PathOf("nowhere.conf"));
    testing::internal::CaptureStderr();
    Config().Reload();
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find(m_home.PathOf("nowhere.conf")), std::string::npos) << warnings;
    EXPECT_TRUE(Config().DocumentsFolderIsDefault());
}

TEST_F(ConfigSettingsTest, TheDefaultDocumentsFolderFollowsTheDesktopsUserDirs) {
    std::filesystem::create_directories(m_home.PathOf(".config"));
    // The desktop's file writes its paths with $HOME, which has to be replaced by the test's HOME.
    m_home.Write(".config/user-dirs.dirs", "# written by the desktop\n"
                                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    Config().Reload();
    EXPECT_EQ(Config().DocumentsFolder(), m_home.PathOf("Dokumente"));

    // The variable wins over the desktop's file, again without the slash at the end. A folder
    // found either way still counts as the default one, because no Fixora setting chose it.
    m_env.Set("XDG_DOCUMENTS_DIR", "/data/docs/");
    Config().Reload();
    EXPECT_EQ(Config().DocumentsFolder(), "/data/docs");
    EXPECT_TRUE(Config().DocumentsFolderIsDefault());
}

TEST_F(ConfigSettingsTest, RunTimeValuesReplaceTheFilesUntilReloaded) {
    Load(kSettings);
    // The name is given without its colon and read back with it, so setters bring names to the
    // same key as lookups do.
    Config().SetPortDevice("COM4", "/dev/pts/3");
    Config().SetPortDevice("COM5:", "");
    Config().SetDocumentsFolder("/srv/logs/");
    Config().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX", 96);
    EXPECT_EQ(Config().PortDevice("COM4:"), "/dev/pts/3");
    EXPECT_EQ(Config().PortDevice("COM5:"), "");
    EXPECT_EQ(Config().DocumentsFolder(), "/srv/logs");
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 96u);

    // An empty folder returns to the default, not to the file's gps-logs; the file's choice comes
    // back with the next Reload.
    Config().SetDocumentsFolder("");
    EXPECT_TRUE(Config().DocumentsFolderIsDefault());
    EXPECT_EQ(Config().DocumentsFolder(), m_home.PathOf("Documents"));
    // No value removes the entry, rather than storing a 0 or going back to the file's 192.
    Config().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX", std::nullopt);
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), std::nullopt);

    // The file and the variable naming it are still in place, so this read drops what was set at
    // run time and restores the file's values.
    Config().Reload();
    EXPECT_EQ(Config().PortDevice("COM4:"), "/dev/ttyUSB0");
    EXPECT_EQ(Config().PortDevice("COM5:"), "/dev/ttyACM0");
    EXPECT_EQ(Config().RegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX"), 192u);
}

TEST_F(ConfigSettingsTest, RegistryReadsGoThroughTheSettings) {
    Load(kSettings);
    // Widened to pointer size before the cast, since a handle is a pointer here.
    HKEY otherRoot = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000001));
    struct Case {
        const char* legend;
        HKEY root;
        const wchar_t* subKey;
        const wchar_t* value;
        HRESULT result;
        DWORD data; // when S_OK
    } cases[] = {
        {"the display setting", HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE", L"LogicalPixelsX",
         S_OK, 192},
        {"in other letter case", HKEY_LOCAL_MACHINE, L"drivers\\DISPLAY\\gpe", L"logicalpixelsx",
         S_OK, 192},
        {"a key ending in a separator", HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE\\",
         L"LogicalPixelsX", S_OK, 192},
        {"a hexadecimal value", HKEY_LOCAL_MACHINE, L"Software\\Fixora", L"Flags", S_OK, 0x1F},
        {"a missing value", HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE", L"LogicalPixelsY", E_FAIL,
         0},
        {"another root", otherRoot, L"Drivers\\Display\\GPE", L"LogicalPixelsX", E_FAIL, 0},
        {"no root", nullptr, L"Drivers\\Display\\GPE", L"LogicalPixelsX", E_FAIL, 0},
        {"no key", HKEY_LOCAL_MACHINE, nullptr, L"LogicalPixelsX", E_FAIL, 0},
    };
    for (const auto& c : cases) {
        // A marker that no row expects as a result: a failed read must leave the caller's variable
        // untouched, which the second check confirms by finding 12345 again.
        DWORD data = 12345;
        EXPECT_EQ(RegistryGetDWORD(c.root, c.subKey, c.value, &data), c.result) << c.legend;
        EXPECT_EQ(data, c.result == S_OK ? c.data : 12345u) << c.legend;
    }
    // This value exists and would be found, so the failure comes from the null output pointer
    // alone.
    EXPECT_EQ(
        RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE", L"LogicalPixelsX", nullptr),
        E_FAIL);
}

TEST_F(ConfigSettingsTest, ASettingsPathThatIsNoPlainFileIsRefusedAtOnceWithOneWarning) {
    // Declared outside the table so that the pseudo-terminal stays open until the last case has
    // run.
    SerialPseudoTerminal receiver;
    // One mebibyte of # signs. They read as a comment, so the file made from them has nothing
    // wrong with it but its size.
    const std::string padding(1 << 20, '#');
    const struct {
        const char* legend;
        // Called inside the loop, so each pipe, file or pending output is made just before its own
        // case runs.
        std::function<std::string()> path; // makes the thing the path names
        const char* reason;                // the warning's words
    } cases[] = {
        {"an endless device", [] { return std::string("/dev/zero"); }, "character device"},
        {"a named pipe with no writer",
         [&] {
             // Opening a pipe for reading normally waits for a writer, and none comes here, so the
             // kind of file has to be found out without such an open.
             EXPECT_EQ(mkfifo(m_home.PathOf("pipe").c_str(), 0600), 0);
             return m_home.PathOf("pipe");
         },
         "named pipe"},
        {"a receiver's pseudo-terminal, talking",
         [&] {
             receiver.Send("$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n$GPRMC,,V,,,,,,,,,,N*53\r\n");
             return receiver.SlavePath();
         },
         "character device"},
        {"a folder", [&] { return m_home.Path(); }, "folder"},
        {"a file over 1 MiB",
         [&] {
             m_home.Write("big.conf", "[ports]\nCOM4=/dev/ttyUSB0\n" + padding + "\n");
             return m_home.PathOf("big.conf");
         },
         "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path = c.path();
        m_env.Set("FIXORA_CONFIG", path);
        testing::internal::CaptureStderr();
        // A plain Reload would hang the test program if one of these paths were read to its end.
        ReloadOrGiveUp();
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find(path), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.reason), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("the defaults apply"), std::string::npos) << warnings;
        // The oversized file maps COM4 on its second line, yet the port stays unmapped: such a
        // file is refused as a whole and not read up to the limit.
        EXPECT_EQ(Config().PortDevice("COM4:"), "");
        EXPECT_TRUE(Config().DocumentsFolderIsDefault());
    }

    // Up to 1 MiB is still a settings file.
    m_home.Write("full.conf",
                 "[ports]\nCOM4=/dev/ttyUSB0\n#" + padding.substr(0, padding.size() - 28) + "\n");
    // The 28 taken off the padding are the other bytes: 8 for the section line, 18 for the port
    // line, 1 for the # and 1 for the last newline. The file is then exactly 1 MiB, the largest
    // size accepted.
    ASSERT_EQ(std::filesystem::file_size(m_home.PathOf("full.conf")), padding.size());
    m_env.Set("FIXORA_CONFIG", m_home.PathOf("full.conf"));
    ReloadOrGiveUp();
    EXPECT_EQ(Config().PortDevice("COM4:"), "/dev/ttyUSB0");
}

TEST_F(ConfigSettingsTest, ACommentMayFollowAValueAfterWhiteSpace) {
    // A # or ; begins a comment when white space stands before it; inside a word, as in
    // /tmp/gps#2, it belongs to the value. A value that is all comment is empty and unmaps the
    // port without a warning, and a carriage return at the end of the line is dropped.
    const struct {
        const char* line; // under [ports]
        const char* device;
    } cases[] = {
        {"COM4 = /tmp/fixora-gps        # a symbolic link to a pseudo-terminal works too",
         "/tmp/fixora-gps"},
        {"COM4 = /tmp/fixora-gps\t; after a tab", "/tmp/fixora-gps"},
        {"COM4=/tmp/gps#2", "/tmp/gps#2"},
        {"COM4=/tmp/gps;2 # only the second one starts a comment", "/tmp/gps;2"},
        {"COM4 = # nothing left: unmapped", ""},
        {"COM4=/dev/ttyUSB0\r", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        Load(std::string("[ports] # the ports\n") + c.line + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.line;
        EXPECT_EQ(Config().PortDevice("COM4:"), c.device) << c.line;
    }
}

TEST_F(ConfigSettingsTest, AByteOrderMarkBeforeTheFirstSectionIsSkipped) {
    testing::internal::CaptureStderr();
    // These three bytes are the UTF-8 byte order mark. Left in place they would hide the bracket
    // of the header, and the port line would then stand outside any section.
    Load("\xEF\xBB\xBF[ports]\nCOM4=/dev/ttyUSB0\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Config().PortDevice("COM4:"), "/dev/ttyUSB0");
}

TEST_F(ConfigSettingsTest, ARelativeDocumentsFolderStartsFromTheSettingsFileOrTheCurrentFolder) {
    std::filesystem::create_directories(m_home.PathOf("lab"));
    m_home.Write("lab/fixora.conf", "[files]\ndocuments = logs/today/\n");
    m_home.Write("lab/up.conf", "[files]\ndocuments = ../shared\n");
    const std::string cwd = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is saved before and put back at the
    // end. The loop uses checks that do not leave the test early, which lets that last step be
    // reached.
    ASSERT_EQ(chdir(m_home.Path().c_str()), 0);
    // Relative parts are resolved away in the result: ../shared in lab/up.conf becomes shared
    // beside lab. The word out from the environment gives a folder in the current folder, not in
    // lab, where the settings file lies.
    const struct {
        const char* legend;
        const char* config;    // FIXORA_CONFIG, relative to m_home, the current folder
        const char* documents; // FIXORA_DOCUMENTS, or null
        std::string folder;
    } cases[] = {
        {"beside the file", "lab/fixora.conf", nullptr, m_home.PathOf("lab/logs/today")},
        {"a file named relatively", "./lab/fixora.conf", nullptr, m_home.PathOf("lab/logs/today")},
        {"up from the file", "lab/up.conf", nullptr, m_home.PathOf("shared")},
        {"the environment, from the current folder", "lab/fixora.conf", "out",
         m_home.PathOf("out")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        m_env.Set("FIXORA_CONFIG", c.config);
        if (c.documents)
            m_env.Set("FIXORA_DOCUMENTS", c.documents);
        else
            m_env.Unset("FIXORA_DOCUMENTS");
        testing::internal::CaptureStderr();
        Config().Reload();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Config().DocumentsFolder(), c.folder);
        EXPECT_FALSE(Config().DocumentsFolderIsDefault());
    }
    EXPECT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(ConfigSettingsTest, ADefaultDocumentsFolderThatCannotBeMadeSaysTheRealCause) {
    // A read-only file system of its own needs namespaces of its own, so the attempt runs in a
    // child process; where they cannot be had, the test is skipped.
    constexpr int kNoReadOnlyFileSystem = 77;
    const std::string mountPoint = m_home.PathOf("readonly");
    std::filesystem::create_directory(mountPoint);
    const std::string errors = m_home.PathOf("errors.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened before the file systems change. The parent reads the child's messages from this
        // file afterwards.
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // A user namespace lets an ordinary user mount things inside it. Where that is refused, a
        // mount namespace alone is tried, which needs privileges.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 && unshare(CLONE_NEWNS) != 0)
            _exit(kNoReadOnlyFileSystem);
        // Makes the child's mounts private, so that the read-only one below does not spread to the
        // rest of the system.
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
            _exit(kNoReadOnlyFileSystem);
        // Errors are redirected once the setup has succeeded, so the file holds what the attempt
        // itself prints.
        dup2(err, STDERR_FILENO);
        setenv("XDG_DOCUMENTS_DIR", (mountPoint + "/Documents").c_str(), 1);
        // The settings were inherited from the parent, so they must be read again to take in the
        // new documents folder.
        FixoraConfig::Instance().Reload();
        // Opening a log under My Documents is the first use of the default folder and makes the
        // program try to create it, which the read-only mount refuses.
        HANDLE file = CreateFileW(L"\\My Documents\\QYM_GPS_20260101_000000.txt", GENERIC_WRITE, 0,
                                  nullptr, OPEN_ALWAYS, 0, nullptr);
        // Leaves without returning into the test framework, which is also running in the parent.
        // Status 0 requires both the failed open and the access-denied code.
        _exit(file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1);
    }
    // A status of -1 does not count as a normal exit, so if the wait below runs out, the check
    // after it sees an unfinished child. The wait is 20000 ms in steps of 10.
    int status = -1;
    for (int waited = 0; waited < 20000 && waitpid(child, &status, WNOHANG) == 0; waited += 10)
        usleep(10000);
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie.
        waitpid(child, &status, 0);
        FAIL() << "the attempt did not end";
    }
    if (WEXITSTATUS(status) == kNoReadOnlyFileSystem)
        GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the log file opened, or failed for another reason";
    const std::string said = m_home.Read("errors.txt");
    // The error code says just that access was denied; the message must name the folder and the
    // system's own reason, so that a user can tell a read-only disk from missing rights.
    EXPECT_NE(said.find("cannot create the documents folder " + mountPoint +
                        "/Documents: Read-only file system"),
              std::string::npos)
        << said;
}
