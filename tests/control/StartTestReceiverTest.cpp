// A repeated cold-start test against the simulated receiver, time-scaled where whole seconds
// still tell starts apart: every start gets its fix, the log holds one line per fix and one
// fix per start, and the times agree row by row with the receiver's own account of when it
// reported each fix.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "control/StartLog.h"
#include "pages/CInformation.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FixoraConfig.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(StartTestWithReceiver, TenColdStartsEachLogTheirTimeToFirstFix) {
    constexpr int kStarts = 10;
    ClearMessages();
    char tmpl[] = "/tmp/fixora-ttff-XXXXXX";
    std::string docs = mkdtemp(tmpl);
    FixoraConfig::Instance().SetDocumentsFolder(docs);
    // At 10 times real speed a cold start of 36 to 44 s takes 3.6 to 4.4 s: a lost, doubled or
    // mismatched start shows as a time a second or more away from the receiver's.
    SimulatedReceiver receiver({"--seed", "11", "--time-scale", "10", "--rate", "1", "--ttff-log",
                                docs + "/../ttff-" + fs::path(docs).filename().string()});
    ASSERT_TRUE(receiver.Started());
    const std::string ttffLog = docs + "/../ttff-" + fs::path(docs).filename().string();
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());

    unsigned startsSent = 0;
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ChooseListItem(page, IDC_COMBO_NAVINIT, 2);
        ClickControl(page, IDC_CHECK_REPEAT);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        int tab = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Look at every page meanwhile, as a user would.
                SelectTab(sheet, (++tab / 50) % 3);
                return page->m_nFixCount >= kStarts;
            },
            120000));
        ClickControl(page, IDC_CHECK_REPEAT); // stop
        startsSent = page->StartNumber();
        ClickControl(page, IDC_BUTTON_OPEN);
        EXPECT_FALSE(sheet.m_pInformation->m_strLatitude.IsEmpty());
    });
    receiver.Stop();
    EXPECT_TRUE(ShownMessages().empty());

    std::vector<std::string> logged;
    for (const auto& e : fs::directory_iterator(docs)) {
        EXPECT_EQ(e.path().filename().string().rfind("QYM_GPS_NAV_INIT_CS_", 0), 0u);
        for (auto& l : FileLines(e.path().string()))
            logged.push_back(l);
    }
    // Fixes are counted on the UI thread, so Repeat goes off before another can be.
    ASSERT_EQ(logged.size(), static_cast<size_t>(kStarts));
    // One start per fix logged, and the one under way when the test stopped.
    EXPECT_EQ(startsSent, logged.size() + 1);
    // The receiver's record: a row for each start it fixed, the last one perhaps too.
    std::vector<std::string> model = FileLines(ttffLog);
    ASSERT_GE(model.size(), logged.size());
    EXPECT_LE(model.size(), logged.size() + 1);
    for (size_t i = 0; i < logged.size(); ++i) {
        // Each line as the page writes it, the fixes numbered from 1, ended by CR LF.
        ASSERT_FALSE(logged[i].empty());
        const std::string_view line = std::string_view(logged[i]).substr(0, logged[i].size() - 1);
        int number = 0;
        long long seconds = 0;
        ASSERT_TRUE(StartLog::ParseLine(line, number, seconds)) << logged[i];
        ASSERT_EQ(logged[i],
                  StartLog::Line(static_cast<int>(i + 1), static_cast<uint32_t>(seconds * 1000)) +
                      "\r");
        std::istringstream row(model[i]);
        std::string mode;
        int cfg = 0;
        long simMs = 0, wallMs = 0;
        row >> mode >> cfg >> simMs >> wallMs;
        EXPECT_EQ(mode, "cold");
        // Whole seconds, truncated, of about the receiver's wall-clock time to fix.
        EXPECT_NEAR(seconds, wallMs / 1000, 1) << logged[i] << " vs " << model[i];
        EXPECT_GE(wallMs, 3000) << "a time scale where whole seconds tell starts apart";
    }
    fs::remove_all(docs);
    fs::remove(ttffLog);
}
