// summarize on a log that the Settings page's repeated test wrote: a real repeated cold-start
// test against the simulated receiver, then the tool reads its log without a complaint and
// finds every fix, in the mode the name gives.
#include "ToolProcess.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FixoraConfig.h"
#include "platform/SheetDialog.h"

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(TtffSummarize, ReadsTheLogOfARepeatedTestOnTheSettingsPage) {
    constexpr int kFixes = 4;
    const std::string docs = ToolProcess::TempFolder();
    FixoraConfig::Instance().SetDocumentsFolder(docs);
    // At 30 times real speed a cold start takes about 1.3 s.
    SimulatedReceiver receiver({"--seed", "12", "--time-scale", "30"});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ChooseListItem(page, IDC_COMBO_NAVINIT, 2);
        ClickControl(page, IDC_CHECK_REPEAT);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        // Half-way, the page as the README shows a repeated test (with FIXORA_SCREENSHOT_DIR).
        ASSERT_TRUE(WaitUntil([&] { return page->m_nFixCount >= kFixes / 2; }, 60000));
        if (const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR"))
            sheet.Dialog()->grab().save(
                QDir(QString::fromLocal8Bit(dir)).filePath("settings-repeated-test-scale1.png"));
        ASSERT_TRUE(WaitUntil([&] { return page->m_nFixCount >= kFixes; }, 60000));
        ClickControl(page, IDC_CHECK_REPEAT); // stop
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    receiver.Stop();

    std::vector<std::string> logs;
    for (const auto& entry : fs::directory_iterator(docs))
        logs.push_back(entry.path().string());
    ASSERT_EQ(logs.size(), 1u);
    ToolProcess tool("tools/fixora-ttff", {"summarize", "--json", docs + "/s.json", logs[0]});
    ASSERT_EQ(tool.Wait(30), 0) << tool.Stderr();
    EXPECT_EQ(tool.Stderr(), ""); // no line it could not read
    const std::string out = tool.Stdout();
    EXPECT_NE(out.find(" (cold): " + std::to_string(kFixes) + " starts, " + std::to_string(kFixes) +
                       " fixes, 0 timeouts"),
              std::string::npos)
        << out;
    EXPECT_NE(ToolProcess::Read(docs + "/s.json").find("\"mode\":\"cold\""), std::string::npos);
    fs::remove_all(docs);
}
