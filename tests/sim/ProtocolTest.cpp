// --protocol: the receiver greets as its family does, restarts on its own family's four
// commands (binary UBX frames included), and ignores every other family's, counting them.

#include "ReceivedEpoch.h"
#include "ReceiverProcess.h"
#include "TempDir.h"
#include "support/DocumentedCommands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A family as the receiver plays it: its greeting, the commands it obeys, and what it sends
// once it has taken a cold start.
struct Family {
    const char* greeting;
    const DocumentedCommands* commands;
    std::vector<std::string> coldAcknowledged;
    const char* name;
};

const Family kFamilies[] = {
    {"$PFTXTQYM-FIX-SIM-1.0*09\r\n",
     &kDocumentedCommands[0],
     {"$PFTXTQYM-FIX-SIM-1.0*09\r\n"},
     kDocumentedCommands[0].name},
    {"$PMTK010,001*2E\r\n",
     &kDocumentedCommands[1],
     {"$PMTK011,MTKGPS*08\r\n", "$PMTK010,001*2E\r\n"},
     kDocumentedCommands[1].name},
    {"$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n",
     &kDocumentedCommands[2],
     {}, // CFG-RST is not acknowledged
     kDocumentedCommands[2].name},
    {"$PAIR001,002,0*39\r\n",
     &kDocumentedCommands[3],
     {"$PAIR001,006,0*3D\r\n"},
     kDocumentedCommands[3].name},
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

const char* const kModeNames[4] = {"hot", "warm", "cold", "clear"};

std::string FamilyName(const ::testing::TestParamInfo<Family>& info) {
    return info.param.name;
}

class Greeting : public ::testing::TestWithParam<Family> {};

// The greeting at start tells the family apart; after a restart the receiver sends what the
// family table names as its acknowledgement, and nothing of the greeting that is not in it.
TEST_P(Greeting, IsTheFamilysOwnAtStartAndTheAcknowledgementAfterARestart) {
    const Family& f = GetParam();
    ReceiverProcess receiver({"--seed", "71", "--time-scale", "50", "--protocol", f.name});
    ASSERT_TRUE(receiver.Connect());
    EXPECT_EQ(receiver.ReadLine(), f.greeting);
    ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    ASSERT_TRUE(receiver.Send(f.commands->restarts[2]));
    // Ten epochs: the reply goes out at once, before the next epoch's sentences.
    std::vector<std::string> proprietary;
    for (int i = 0; i < 10; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        for (const NmeaLine& l : e->before) {
            if (l.raw.rfind("$GP", 0) != 0)
                proprietary.push_back(l.raw);
        }
    }
    EXPECT_EQ(proprietary, f.coldAcknowledged);
}
INSTANTIATE_TEST_SUITE_P(Families, Greeting, ::testing::ValuesIn(kFamilies), FamilyName);

struct OwnCase {
    Family family;
    int mode;
};

void PrintTo(const OwnCase& c, std::ostream* os) {
    *os << c.family.name << " " << kModeNames[c.mode];
}

std::vector<OwnCase> EveryFamilyAndMode() {
    std::vector<OwnCase> cases;
    for (const Family& f : kFamilies) {
        for (int mode = 0; mode < 4; ++mode) {
            cases.push_back({f, mode});
        }
    }
    return cases;
}

class OwnRestart : public ::testing::TestWithParam<OwnCase> {};

TEST_P(OwnRestart, DropsTheFixAndLogsTheModeItStandsFor) {
    const OwnCase& c = GetParam();
    TempDir dir;
    const std::string ttffLog = dir.File("ttff.txt");
    ReceiverProcess receiver(
        {"--seed", "72", "--time-scale", "50", "--protocol", c.family.name, "--ttff-log", ttffLog});
    ASSERT_TRUE(receiver.Connect());
    auto before = ReceivedEpoch::Read(receiver);
    ASSERT_TRUE(before && before->HasFix());
    // Sent in two writes: a command split between reads is still taken whole.
    const std::string& command = c.family.commands->restarts[c.mode];
    ASSERT_TRUE(receiver.Send(command.substr(0, 5)));
    ASSERT_TRUE(receiver.Send(command.substr(5)));
    bool lostFix = false;
    for (int i = 0; i < 20 && !lostFix; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        lostFix = !e->HasFix();
    }
    ASSERT_TRUE(lostFix);
    // The first fix after it goes to the log under the mode's name (a hot start is over
    // within the epoch, so the lost fix above may already be back).
    std::string mode;
    for (int i = 0; i < 200 && mode.empty(); ++i) {
        ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
        std::istringstream(TempDir::Read(ttffLog)) >> mode;
    }
    EXPECT_EQ(mode, kModeNames[c.mode]);
}

INSTANTIATE_TEST_SUITE_P(Families, OwnRestart, ::testing::ValuesIn(EveryFamilyAndMode()),
                         [](const auto& info) {
                             return std::string(info.param.family.name) +
                                    kModeNames[info.param.mode];
                         });

class OtherFamilies : public ::testing::TestWithParam<Family> {};

TEST_P(OtherFamilies, CommandsOfEveryOtherFamilyAreIgnoredAndCounted) {
    const Family& own = GetParam();
    ReceiverProcess receiver(
        {"--seed", "73", "--time-scale", "50", "--protocol", own.name, "--verbose"});
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    int sent = 0;
    for (const Family& other : kFamilies) {
        if (std::string(other.name) == own.name) {
            continue;
        }
        for (const std::string& command : other.commands->restarts) {
            ASSERT_TRUE(receiver.Send(command));
            ++sent;
        }
        for (const std::string& command : other.commands->developmentData) {
            ASSERT_TRUE(receiver.Send(command));
            ++sent;
        }
    }
    // Ten epochs, 0.2 s: the commands have long been read, and nothing changed.
    for (int i = 0; i < 10; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        EXPECT_TRUE(e->HasFix()) << own.name << ": " << e->gga->raw;
        EXPECT_FALSE(e->HasBefore(std::string(own.greeting).substr(0, 8)))
            << own.name << ": restarted";
    }
    // Its own cold start after all that still works.
    ASSERT_TRUE(receiver.Send(own.commands->restarts[2]));
    bool lostFix = false;
    for (int i = 0; i < 10 && !lostFix; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        lostFix = !e->HasFix();
    }
    EXPECT_TRUE(lostFix);
    EXPECT_EQ(receiver.Stop(), 0);
    const std::string err = receiver.ErrorOutput();
    EXPECT_NE(err.find(std::to_string(sent) + " not for a " + own.name + " receiver"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("is not a command of a " + std::string(own.name) + " receiver"),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Families, OtherFamilies, ::testing::ValuesIn(kFamilies), FamilyName);

} // namespace

namespace {

TEST(ProtocolOption, OnlyTheFourFamiliesAreTakenAndHelpNamesThem) {
    // "auto" is Fixora's choice, not a receiver's.
    for (const char* bad : {"auto", "nmea", ""}) {
        ReceiverProcess receiver({"--protocol", bad});
        EXPECT_FALSE(receiver.Started()) << bad;
        EXPECT_EQ(receiver.WaitForExit(), 2) << bad;
        EXPECT_NE(receiver.ErrorOutput().find("psrf, pmtk, ubx or pair"), std::string::npos)
            << receiver.ErrorOutput();
    }
    ReceiverProcess help({"--help"});
    EXPECT_NE(help.RemainingOutput().find("--protocol FAMILY"), std::string::npos);
    EXPECT_EQ(help.WaitForExit(), 0);
}

} // namespace
