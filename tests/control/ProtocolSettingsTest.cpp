// What the Settings page sends under each receiver protocol, over a real pseudo-terminal: the
// family's restart for each mode-list item, development data only for the SiRF-style family,
// and under "auto" the family the receiver's own words gave away.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "gps/ProtocolSetting.h"
#include "gps/ReceiverFamily.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

class ProtocolSetting : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMessages();
        m_peer.MapAs("COM4:");
    }
    void TearDown() override { ::ProtocolSetting::Instance().Set("psrf"); }

    // Presses "Nav. Init." for the mode-list item and returns what reached the receiver, up
    // to the whole of what is expected (commands sent earlier may arrive in separate reads).
    std::string NavInit(CSetting* page, int mode, const std::string& expected) {
        ChooseListItem(page, IDC_COMBO_NAVINIT, mode);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        return m_peer.Read(2000, expected);
    }

    PtyPeer m_peer;
};

struct CommandCase {
    const char* protocol;
    int mode; // mode-list index
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.protocol << " " << c.mode;
}

class ProtocolCommands : public ProtocolSetting,
                         public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ProtocolCommands, NavInitSendsTheFamilysRestartAndOnlyPsrfHasDevelopmentData) {
    const CommandCase& c = GetParam();
    ASSERT_TRUE(::ProtocolSetting::Instance().Set(c.protocol));
    const ReceiverFamily& family = ReceiverFamily::For(*ReceiverFamily::FromName(c.protocol));
    const std::string restart = family.Restart(static_cast<RestartMode>(c.mode));
    // What the receiver should see, in order: development data off after opening and on from
    // the list, for the one family that has it; then the restart, whole (binary included).
    const std::string expected =
        family.HasDevelopmentData() ? family.developmentDataOff + family.developmentDataOn + restart
                                    : restart;
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        const int beeps = GetMessageBeepCount(0xFFFFFFFF);
        ClickControl(page, IDC_BUTTON_OPEN);
        ChooseListItem(page, IDC_COMBO_DEVDATA, 1);
        EXPECT_EQ(NavInit(page, c.mode, expected), expected);
        EXPECT_EQ(page->m_bTestRunning, 1);
        // One plain beep per command written, and none for a command the family lacks.
        const int written = family.HasDevelopmentData() ? 3 : 1;
        EXPECT_EQ(GetMessageBeepCount(0xFFFFFFFF), beeps + written);
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    EXPECT_TRUE(ShownMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamilyAndMode, ProtocolCommands,
    ::testing::Values(CommandCase{"psrf", 0}, CommandCase{"psrf", 3}, CommandCase{"pmtk", 0},
                      CommandCase{"pmtk", 1}, CommandCase{"pmtk", 2}, CommandCase{"pmtk", 3},
                      CommandCase{"ubx", 0}, CommandCase{"ubx", 1}, CommandCase{"ubx", 2},
                      CommandCase{"ubx", 3}, CommandCase{"pair", 0}, CommandCase{"pair", 1},
                      CommandCase{"pair", 2}, CommandCase{"pair", 3}),
    [](const auto& info) {
        return std::string(info.param.protocol) + "Mode" + std::to_string(info.param.mode);
    });

TEST_F(ProtocolSetting, DevelopmentDataOfAFamilyWithoutItShowsNothingEvenWithThePortClosed) {
    ASSERT_TRUE(::ProtocolSetting::Instance().Set("pmtk"));
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ChooseListItem(page, IDC_COMBO_DEVDATA, 1);
        ChooseListItem(page, IDC_COMBO_DEVDATA, 0);
        EXPECT_TRUE(ShownMessages().empty());
        // The restart itself still says the port is closed.
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Please open COM port first.."});
    });
}

struct AutoCase {
    const char* legend;
    std::string greeting; // what the receiver says after the port opened
    ReceiverProtocol family;
};

void PrintTo(const AutoCase& c, std::ostream* os) {
    *os << c.legend;
}

class AutoProtocol : public ProtocolSetting, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoProtocol, TheReceiversGreetingChoosesItsFamilyOnceUntilThePortOpensAgain) {
    const AutoCase& c = GetParam();
    ASSERT_TRUE(::ProtocolSetting::Instance().Set("auto"));
    const ReceiverFamily& family = ReceiverFamily::For(c.family);
    const ReceiverFamily& psrf = ReceiverFamily::For(ReceiverProtocol::Psrf);
    testing::internal::CaptureStderr();
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        // Nothing heard yet: the handset's family, development data off included.
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), psrf.developmentDataOff);
        // Words of another family after the greeting change nothing. The reader looks at the
        // bytes before it shows their line, so once the later line is shown all was seen.
        const std::string later =
            c.family == ReceiverProtocol::Pair ? "$PMTK010,001*2E" : "$PAIR001,002,0*39";
        m_peer.Write(c.greeting + "\r" + later + "\r\n"); // a frame's line ends at its zeros
        ASSERT_TRUE(WaitUntil(
            [&] { return ConsoleShown(page, IDC_EDIT_CONSOLE).find(later) != std::string::npos; }));
        EXPECT_EQ(&page->Family(), &family) << c.legend;
        const std::string& cold = family.Restart(RestartMode::Cold);
        EXPECT_EQ(NavInit(page, 2, cold), cold);
        EXPECT_EQ(&page->Family(), &family);
        ClickControl(page, IDC_BUTTON_OPEN); // close: the test stops

        // Opened again, perhaps on another receiver: psrf until it speaks.
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_EQ(m_peer.Read(2000, "\r\n"), psrf.developmentDataOff);
        EXPECT_EQ(&page->Family(), &psrf);
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string note = "fixora: receiver protocol auto: " + std::string(family.name);
    EXPECT_NE(err.find(note), std::string::npos) << err;
    EXPECT_EQ(err.find(note), err.rfind("fixora: receiver protocol auto:")) << err;
    EXPECT_TRUE(ShownMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFamilysGreeting, AutoProtocol,
    ::testing::Values(AutoCase{"pmtk", "$PMTK010,001*2E\r\n", ReceiverProtocol::Pmtk},
                      AutoCase{"ubxText", "$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n",
                               ReceiverProtocol::Ubx},
                      AutoCase{"ubxFrame", "\xB5\x62\x01\x07\x04\x00\x00\x00\x00\x00\x0C\x51"s,
                               ReceiverProtocol::Ubx},
                      AutoCase{"pair", "$PAIR001,002,0*39\r\n", ReceiverProtocol::Pair},
                      AutoCase{"psrf", "$PFTXTQYM-FIX-SIM-1.0*09\r\n", ReceiverProtocol::Psrf}),
    [](const auto& info) { return std::string(info.param.legend); });

} // namespace
