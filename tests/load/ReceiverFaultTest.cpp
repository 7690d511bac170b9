// Receivers that misbehave: one that hangs up in the middle of a line and comes back, one at
// the wrong line speed (noise), one that sends nothing. Each gets its message where there is
// one, and nothing received before the fault is lost.
#include "load/GrowingFile.h"
#include "load/LoadFixture.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/PtyPeer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/ThreadApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string_view>

#include <unistd.h>

namespace {

const char kDevelopmentDataOff[] = "$PSRF105,0*3F\r\n";

// Everything the status pages decoded, for telling whether a stream changed any of it.
std::vector<std::wstring> DecodedState(CMainSheet& sheet) {
    const CInformation& i = *sheet.m_pInformation;
    std::vector<std::wstring> state;
    for (const CString* s : {&i.m_strLatitude, &i.m_strLongitude, &i.m_strAltitude, &i.m_strUtcTime,
                             &i.m_strSpeed, &i.m_strCourse, &i.m_strDate, &i.m_strFixMode,
                             &i.m_strPdop, &i.m_strHdop, &i.m_strVdop, &i.m_strVersion})
        state.push_back(s->Str());
    CSatellite& sat = *sheet.m_pSatellite;
    std::lock_guard<std::mutex> lock(sat.m_tableLock);
    state.push_back(std::to_wstring(sat.m_nInView) + L"/" + std::to_wstring(sat.m_nUsed));
    return state;
}

// CPU clock ticks each thread of the process has used, by thread id.
std::map<int, long> ThreadTicks() {
    std::map<int, long> ticks;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t command = line.rfind(')');
        if (command == std::string::npos || command + 2 > line.size())
            continue; // the thread ended while the list was read
        // Fields after the command's closing parenthesis; utime and stime are the 12th and
        // 13th of them.
        std::istringstream rest(line.substr(command + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int k = 1; k <= 13 && rest >> field; ++k) {
            if (k == 12)
                utime = std::stol(field);
            if (k == 13)
                stime = std::stol(field);
        }
        ticks[std::stoi(e.path().filename().string())] = utime + stime;
    }
    return ticks;
}

} // namespace

class ReceiverFault : public LoadFixture {};

TEST_F(ReceiverFault, HangingUpMidLineAndComingBackLosesNoCompleteLine) {
    constexpr int kLines = 3000;
    std::string lines;
    for (int i = 0; i < kLines; ++i)
        lines += "$GPTXT,before the hang-up " + std::to_string(i) + "\r\n";
    auto peer = std::make_unique<PtyPeer>();
    peer->MapAs("COM4:");
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_CHECK_LOG);
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(peer->Read(2000, "\r\n"), kDevelopmentDataOff);
        peer->Write(lines + "$GPGGA,half a li");
        GrowingFile log(m_docs);
        ASSERT_TRUE(WaitUntil([&] { return log.Lines() >= kLines; }, 30000)) << log.Lines();
        peer->Close();
        ASSERT_TRUE(WaitUntil([&] { return !ShownMessages().empty(); }));
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"WaitCommEvent failed.."});
        EXPECT_TRUE(WaitUntil([&] { return LiveThreadCount() == m_nThreads; }));
        EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Close"); // the user closes it
        ClickControl(page, IDC_BUTTON_OPEN);

        peer = std::make_unique<PtyPeer>(); // plugged in again
        peer->MapAs("COM4:");
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_EQ(peer->Read(2000, "\r\n"), kDevelopmentDataOff);
        peer->Write("$GPTXT,back again\r\n");
        EXPECT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("back again") != std::string::npos;
        }));
        ClickControl(page, IDC_BUTTON_OPEN);
        ClickControl(page, IDC_CHECK_LOG);
    });
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    // Every complete line, and not the half line the hang-up cut.
    EXPECT_TRUE(logs[0].second == lines + "$GPTXT,back again\r\n")
        << logs[0].second.size() << " bytes logged";
    EXPECT_EQ(ShownMessages().size(), 1u);
    ExpectNothingLeftBehind();
}

TEST_F(ReceiverFault, NoiseFromAReceiverAtTheWrongSpeedIsShownAndLoggedButDecodesToNothing) {
    // What a receiver at another line speed looks like: bytes of any value.
    std::mt19937 random(20240601);
    std::string noise(256 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    // The log holds every line as received: line feeds dropped, CR LF after each line.
    std::string logged;
    for (char c : noise) {
        if (c == '\r')
            logged += "\r\n";
        else if (c != '\n')
            logged += c;
    }
    logged += "\r\n$GPTXT,after the noise\r\n";
    PtyPeer peer;
    peer.MapAs("COM4:");
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        const auto before = DecodedState(sheet);
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_EQ(peer.Read(2000, "\r\n"), kDevelopmentDataOff);
        // A zero byte ends the line's text on screen, as the handset's mbstowcs converts it,
        // but not the line: the next line still starts a line of its own.
        peer.Write(std::string("$GPTXT,cut\0here\r\n$GPTXT,next\r\n", 29));
        ASSERT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("next") != std::string::npos;
        }));
        EXPECT_EQ(ConsoleShown(page, IDC_EDIT_CONSOLE), "$GPTXT,cut\n$GPTXT,next\n");

        ClickControl(page, IDC_CHECK_LOG);
        peer.Write(noise + "\r\n$GPTXT,after the noise\r\n");
        // The reader keeps in step: the line after the noise comes out, last, on its own.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return std::string_view(ConsoleShown(page, IDC_EDIT_CONSOLE))
                    .ends_with("\n$GPTXT,after the noise\n");
            },
            20000));
        EXPECT_EQ(page->m_editConsole.GetLineCount(), CSetting::kConsoleLines);
        ClickControl(page, IDC_CHECK_LOG);
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_EQ(DecodedState(sheet), before);

        // The same port, now at the right speed, decodes again.
        ClickControl(page, IDC_BUTTON_OPEN);
        peer.Read(2000, "\r\n");
        peer.Write("$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
        EXPECT_TRUE(WaitUntil([&] {
            return ConsoleShown(page, IDC_EDIT_CONSOLE).find("$GPGGA") != std::string::npos;
        }));
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_EQ(sheet.m_pInformation->m_strLatitude.ToUtf8(), "N48°07'2.28\"");
    });
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0].second == logged) << logs[0].second.size() << " of " << logged.size();
    EXPECT_TRUE(ShownMessages().empty());
    ExpectNothingLeftBehind();
}

TEST_F(ReceiverFault, AReceiverThatSendsNothingOpensAndClosesShowingNothing) {
    PtyPeer peer;
    peer.MapAs("COM4:");
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        for (int cycle = 0; cycle < 3; ++cycle) {
            ClickControl(page, IDC_BUTTON_OPEN);
            ASSERT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Close");
            EXPECT_EQ(peer.Read(2000, "\r\n"), kDevelopmentDataOff);
            // A silent line keeps the reader waiting, not reading zero bytes over and over:
            // no thread but this one may use more than half of the time.
            const auto before = ThreadTicks();
            const auto start = std::chrono::steady_clock::now();
            Pump(500);
            const auto after = ThreadTicks();
            const long wallTicks = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count() *
                                   sysconf(_SC_CLK_TCK) / 1000;
            for (const auto& [tid, ticks] : after) {
                if (tid != getpid() && before.count(tid)) {
                    EXPECT_LT(ticks - before.at(tid), wallTicks / 2) << "thread " << tid;
                }
            }
            EXPECT_EQ(ConsoleShown(page, IDC_EDIT_CONSOLE), "");
            ClickControl(page, IDC_BUTTON_OPEN);
            EXPECT_EQ(ControlText(page, IDC_BUTTON_OPEN), "Open");
        }
    });
    EXPECT_TRUE(ShownMessages().empty());
    ExpectNothingLeftBehind();
}
