// The window with its receiver behind real servers on the loopback address: ser2net serving
// the simulated receiver's terminal over TCP, and gpsd reading it. The pages fill as from a
// device, a restart reaches the receiver through ser2net and is refused through gpsd with the
// reason, and a server that goes away is a hang-up. A capture replayed fills them too.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/ServerProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FailureReason.h"
#include "platform/FixoraConfig.h"
#include "platform/PortAutoOpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

bool Shown(const std::string& text) {
    const auto shown = ShownMessages();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::string Messages() {
    std::string all;
    for (const std::string& m : ShownMessages())
        all += m + "; ";
    return all;
}

// The pages show a position: the sentences came through whole.
void ExpectAPosition(CMainSheet& sheet) {
    EXPECT_TRUE(WaitUntil([&] { return !sheet.m_pInformation->m_strLatitude.IsEmpty(); }, 20000))
        << Messages();
}

TEST(WindowOverNetwork, ThroughSer2netThePagesFillARestartArrivesAndTheServersEndIsAHangUp) {
    ClearMessages();
    SimulatedReceiver receiver({"--seed", "41", "--time-scale", "10"});
    ASSERT_TRUE(receiver.Started());
    const int port = ServerProcess::FreePort();
    std::string why;
    auto ser2net = ServerProcess::Ser2net(receiver.Link(), port, receiver.Folder(), why);
    if (!ser2net)
        GTEST_SKIP() << why;
    FixoraConfig::Instance().SetPortDevice("COM4:", "tcp://127.0.0.1:" + std::to_string(port));

    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(theApp.m_bPortOpen, 1) << Messages();
        ExpectAPosition(sheet);
        // A cold start, sent over the socket, is obeyed and its fix seen.
        ChooseListItem(page, IDC_COMBO_NAVINIT, 2);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        ASSERT_EQ(page->m_bTestRunning, 1) << Messages();
        // A single start ends at its fix, with the time to it on the page.
        EXPECT_TRUE(WaitUntil([&] { return page->m_bTestRunning != 1; }, 30000)) << Messages();
        EXPECT_NE(page->m_strElapsed, CString(L"00:00:00"));
        EXPECT_TRUE(ShownMessages().empty()) << Messages();

        ser2net->Stop();
        EXPECT_TRUE(WaitUntil([] { return Shown("WaitCommEvent failed.."); }, 10000)) << Messages();
        ClickControl(page, IDC_BUTTON_OPEN); // closes what is left
    });
    receiver.Stop();
}

TEST(WindowOverNetwork, ThroughGpsdThePagesFillAndARestartIsRefusedWithTheReason) {
    ClearMessages();
    SimulatedReceiver receiver({"--seed", "42"});
    ASSERT_TRUE(receiver.Started());
    const int port = ServerProcess::FreePort();
    std::string why;
    auto gpsd = ServerProcess::Gpsd(receiver.Link(), port, receiver.Folder(), why);
    if (!gpsd)
        GTEST_SKIP() << why;
    FixoraConfig::Instance().SetPortDevice("COM4:", "gpsd://127.0.0.1:" + std::to_string(port) +
                                                        receiver.Link());
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(theApp.m_bPortOpen, 1) << Messages();
        // The open itself sends nothing to a source that takes no commands.
        EXPECT_TRUE(ShownMessages().empty()) << Messages();
        ExpectAPosition(sheet);
        // None of gpsd's own replies reaches the console.
        EXPECT_EQ(page->m_strConsole.Find(L"\"class\""), -1);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        EXPECT_TRUE(WaitUntil([] { return Shown("Failed to send NMEA command.."); }, 5000))
            << Messages();
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    gpsd->Stop();
    receiver.Stop();
}

// The checksum a sentence ends with.
std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

TEST(WindowOverNetwork, AReplayedCaptureOpensByItselfAndFillsThePages) {
    ClearMessages();
    char name[] = "/tmp/fixora-capture-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(name, std::ios::binary);
        for (int s = 10; s < 14; ++s) {
            const std::string t = "1235" + std::to_string(s) + ".000";
            out << WithChecksum("GPGGA," + t +
                                ",4807.0380,N,01131.0000,E,1,05,1.5,545.4,M,46.9,M,,")
                << WithChecksum("GPRMC," + t + ",A,4807.0380,N,01131.0000,E,0.0,0.0,230394,,");
        }
    }
    FixoraConfig::Instance().SetPortDevice("COM4:", std::string("replay://") + name + "?speed=20");
    PortAutoOpen::Set(true);
    RunMainSheet([&](CMainSheet& sheet) {
        EXPECT_TRUE(WaitUntil([] { return theApp.m_bPortOpen == 1; }, 5000)) << Messages();
        ExpectAPosition(sheet);
        EXPECT_NE(sheet.m_pInformation->m_strLatitude.Find(L"48"), -1);
        EXPECT_TRUE(ShownMessages().empty()) << Messages();
    });
    PortAutoOpen::Set(false);
    unlink(name);
}

} // namespace
