// A repeated start test under each receiver protocol against the simulated receiver of that
// family, time-scaled: every start is that family's restart command, every fix is logged, and
// the logged times agree with the receiver's own record of when it reported each fix.
#include "app/CFixoraApp.h"
#include "control/CSetting.h"
#include "control/StartLog.h"
#include "gps/ProtocolSetting.h"
#include "gps/ReceiverFamily.h"
#include "res/resource.h"
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "platform/FixoraConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ProtocolCase {
    const char* legend;
    const char* fixora;   // [receiver] protocol
    const char* receiver; // fixora-receiver --protocol
    int mode;             // mode-list index
    const char* modeName; // as the receiver's record names it
    const char* logName;  // the start-test log's name begins so
};

void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << c.legend;
}

// Warm, cold and clear-memory starts: at 20 times real speed each takes 1.5 to 2.5 s, so every
// fix comes well after the second in which a start's fix is not taken.
const ProtocolCase kCases[] = {
    {"psrf", "psrf", "psrf", 2, "cold", "QYM_GPS_NAV_INIT_CS_"},
    {"pmtk", "pmtk", "pmtk", 1, "warm", "QYM_GPS_NAV_INIT_WS_"},
    // The clear-memory frame's checksum holds a carriage return.
    {"ubx", "ubx", "ubx", 3, "clear", "QYM_GPS_NAV_INIT_CM_"},
    {"pair", "pair", "pair", 2, "cold", "QYM_GPS_NAV_INIT_CS_"},
    {"autoPsrf", "auto", "psrf", 1, "warm", "QYM_GPS_NAV_INIT_WS_"},
    {"autoPmtk", "auto", "pmtk", 3, "clear", "QYM_GPS_NAV_INIT_CM_"},
    {"autoUbx", "auto", "ubx", 2, "cold", "QYM_GPS_NAV_INIT_CS_"},
    {"autoPair", "auto", "pair", 1, "warm", "QYM_GPS_NAV_INIT_WS_"},
};

class ProtocolStartTest : public ::testing::TestWithParam<ProtocolCase> {
protected:
    void TearDown() override { ProtocolSetting::Instance().Set("psrf"); }
};

TEST_P(ProtocolStartTest, EveryStartIsTheFamilysRestartAndLogsTheReceiversTimeToFix) {
    constexpr int kStarts = 4;
    const ProtocolCase& c = GetParam();
    ClearMessages();
    char docsTemplate[] = "/tmp/fixora-protocol-XXXXXX";
    const std::string docs = mkdtemp(docsTemplate);
    char recordTemplate[] = "/tmp/fixora-protocol-ttff-XXXXXX";
    const std::string record = std::string(mkdtemp(recordTemplate)) + "/ttff.txt";
    FixoraConfig::Instance().SetDocumentsFolder(docs);
    ASSERT_TRUE(ProtocolSetting::Instance().Set(c.fixora));
    SimulatedReceiver receiver({"--seed", "21", "--time-scale", "20", "--rate", "0.5", "--protocol",
                                c.receiver, "--ttff-log", record});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    const ReceiverFamily& family = ReceiverFamily::For(*ReceiverFamily::FromName(c.receiver));

    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        // Under "auto" the receiver's greeting must have been heard before the first start.
        ASSERT_TRUE(WaitUntil([&] { return &page->Family() == &family; }, 10000));
        ChooseListItem(page, IDC_COMBO_NAVINIT, c.mode);
        ClickControl(page, IDC_CHECK_REPEAT);
        ClickControl(page, IDC_BUTTON_NAVINIT);
        ASSERT_TRUE(WaitUntil([&] { return page->m_nFixCount >= kStarts; }, 120000));
        ClickControl(page, IDC_CHECK_REPEAT); // stop
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    receiver.Stop();
    EXPECT_TRUE(ShownMessages().empty());

    std::vector<std::string> logged;
    for (const auto& e : fs::directory_iterator(docs)) {
        EXPECT_EQ(e.path().filename().string().rfind(c.logName, 0), 0u) << e.path();
        for (auto& l : FileLines(e.path().string()))
            logged.push_back(l);
    }
    ASSERT_EQ(logged.size(), static_cast<size_t>(kStarts));
    // The receiver records a first fix only after a restart it obeyed: one per start, each
    // of the mode chosen.
    const std::vector<std::string> model = FileLines(record);
    ASSERT_GE(model.size(), logged.size());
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
        EXPECT_EQ(mode, c.modeName) << model[i];
        // Whole seconds, truncated, of about the receiver's wall-clock time to fix.
        EXPECT_NEAR(seconds, wallMs / 1000, 1) << logged[i] << " vs " << model[i];
        EXPECT_GE(seconds, 1);
    }
    fs::remove_all(docs);
    fs::remove_all(fs::path(record).parent_path());
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, ProtocolStartTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.legend); });

} // namespace
