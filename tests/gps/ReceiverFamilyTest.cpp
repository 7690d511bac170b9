// The restart commands of each family, as bytes, against the values receivers document.
#include "gps/ReceiverFamily.h"

#include "support/DocumentedCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns bytes into upper-case hex pairs with a blank between them, so that 0xB5 0x62 becomes "B5
// 62" and a mismatch in a binary frame can be read in the test output.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: where char is signed, 0xB5 would be negative, and c >> 4
    // would index before the start of digits.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Goes both ways through the table: name to protocol to family to bytes, then from those bytes
// back to the restart mode.
TEST(ReceiverFamily, EveryCommandIsTheDocumentedBytes) {
    for (const DocumentedCommands& documented : kDocumentedCommands) {
        const auto protocol = ReceiverFamily::FromName(documented.name);
        ASSERT_TRUE(protocol) << documented.name;
        const ReceiverFamily& family = ReceiverFamily::For(*protocol);
        // The index is also the numeric value of RestartMode, so documented.restarts must list its
        // commands in the enum's order, and a mode added with a value past 3 is not covered until
        // this bound grows.
        for (size_t i = 0; i < 4; ++i) {
            const auto mode = static_cast<RestartMode>(i);
            const std::string& bytes = family.Restart(mode);
            EXPECT_EQ(Hex(bytes), Hex(documented.restarts[i]))
                << family.name << " " << ReceiverFamily::RestartModeName(mode);
            // Should two modes of one family share the same bytes, this fails for at least one of
            // them, since the lookup can return only one mode.
            EXPECT_EQ(family.RestartOf(bytes), mode) << family.name;
        }
        // Has to stop the test on a mismatch, because the entries read below exist only if the
        // documented list is filled: the "on" command first, then "off".
        ASSERT_EQ(family.HasDevelopmentData(), !documented.developmentData.empty()) << family.name;
        if (family.HasDevelopmentData()) {
            EXPECT_EQ(family.developmentDataOn, documented.developmentData[0]);
            EXPECT_EQ(family.developmentDataOff, documented.developmentData[1]);
        }
    }
}

// A second, plain reading of each command's checksum, apart from the table's own code: the
// XOR of the bytes between "$" and "*" against the two hex digits after it, and the two
// running sums of a UBX frame over everything between its sync and its last two bytes.
TEST(ReceiverFamily, EveryChecksumAgreesWithAPlainSecondComputation) {
    for (const ReceiverFamily& family : ReceiverFamily::All()) {
        std::vector<std::string> commands(family.restart.begin(), family.restart.end());
        if (family.HasDevelopmentData()) {
            commands.push_back(family.developmentDataOff);
            commands.push_back(family.developmentDataOn);
        }
        for (const std::string& c : commands) {
            if (family.protocol == ReceiverProtocol::Ubx) {
                // The shortest frame is 8 bytes: two of sync, class, id, two of length, no payload
                // and two of checksum. Stopping here also keeps the reads of c[4] and c[5] in
                // range.
                ASSERT_GE(c.size(), 8u);
                EXPECT_EQ(c.substr(0, 2), "\xB5\x62");
                // The length is little-endian and counts the payload alone: 04 00 means 4, so the
                // whole frame must be 6 + 4 + 2 = 12 bytes.
                const size_t length =
                    static_cast<unsigned char>(c[4]) | static_cast<unsigned char>(c[5]) << 8;
                ASSERT_EQ(c.size(), 6 + length + 2) << Hex(c);
                unsigned a = 0, b = 0;
                // For 0A 04 00 00 between sync and checksum, a runs 0A, 0E, 0E, 0E and b runs 0A,
                // 18, 26, 34, so the frame must end in 0E 34.
                for (size_t i = 2; i < c.size() - 2; ++i) {
                    a = (a + static_cast<unsigned char>(c[i])) % 256;
                    b = (b + a) % 256;
                }
                EXPECT_EQ(static_cast<unsigned char>(c[c.size() - 2]), a) << Hex(c);
                EXPECT_EQ(static_cast<unsigned char>(c[c.size() - 1]), b) << Hex(c);
                continue;
            }
            ASSERT_EQ(c.front(), '$') << c;
            ASSERT_EQ(c.substr(c.size() - 2), "\r\n") << c;
            const size_t star = c.find('*');
            // Five bytes from the end leaves room for just the asterisk, two digits, CR and LF. As
            // find returns the first asterisk, an earlier one in the body fails too.
            ASSERT_EQ(star, c.size() - 5) << c;
            unsigned sum = 0;
            // Starts past the "$", which is not summed. "PMTK101" gives 32, as in $PMTK101*32.
            for (size_t i = 1; i < star; ++i)
                sum ^= static_cast<unsigned char>(c[i]);
            // stoul takes hex digits of either case, which is why the case is checked separately
            // afterwards.
            EXPECT_EQ(std::stoul(c.substr(star + 1, 2), nullptr, 16), sum) << c;
            // Upper-case digits, as receivers print them.
            EXPECT_EQ(c.substr(star + 1, 2).find_first_of("abcdef"), std::string::npos) << c;
        }
    }
}

// FromName yields no value for "auto", just as for an empty name, so a caller has to deal with
// "auto" before it looks up a family.
TEST(ReceiverFamily, NamesAreReadInAnyCaseAndAutoIsNoFamily) {
    EXPECT_EQ(ReceiverFamily::FromName("UBX"), ReceiverProtocol::Ubx);
    EXPECT_EQ(ReceiverFamily::FromName("pmtk"), ReceiverProtocol::Pmtk);
    EXPECT_EQ(ReceiverFamily::FromName("auto"), std::nullopt);
    EXPECT_EQ(ReceiverFamily::FromName(""), std::nullopt);
    EXPECT_EQ(ReceiverFamily::RestartModeFromName("Cold"), RestartMode::Cold);
    EXPECT_EQ(ReceiverFamily::RestartModeFromName("clear"), RestartMode::ClearMemory);
    EXPECT_EQ(ReceiverFamily::RestartModeFromName("lukewarm"), std::nullopt);
}

TEST(ReceiverFamily, AReceivedCommandOfAnotherFamilyIsNoRestart) {
    const ReceiverFamily& pmtk = ReceiverFamily::For(ReceiverProtocol::Pmtk);
    EXPECT_EQ(pmtk.RestartOf("$PAIR004*3E\r\n"), std::nullopt);
    EXPECT_EQ(pmtk.RestartOf("$PMTK101*33\r\n"), std::nullopt); // wrong checksum
    // The line end may be missing, as in a sentence already cut from its line; the checksum may
    // not differ.
    EXPECT_EQ(pmtk.RestartOf("$PMTK101*32"), RestartMode::Hot);
}

struct AckCase {
    // Also serves as the test's name, so it must be unique within the list and hold only
    // characters that GoogleTest accepts there.
    const char* legend;
    ReceiverProtocol family;
    RestartMode mode;
    const char* sentence; // as the byte rules give it: from "$", without CR LF
    bool acknowledges;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AckCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const AckCase& c, std::ostream* os) {
    *os << c.legend;
}

class RestartAcknowledgement : public ::testing::TestWithParam<AckCase> {};

// What each family sends once it has taken a restart, and what only looks like it.
TEST_P(RestartAcknowledgement, IsTheFamilysOwnSentenceForThatRestart) {
    const AckCase& c = GetParam();
    // Both the family and the mode matter: $PAIR001,006,0 acknowledges a cold start, while the hot
    // start is answered by $PAIR001,004,0.
    EXPECT_EQ(ReceiverFamily::For(c.family).AcknowledgesRestart(c.sentence, c.mode),
              c.acknowledges);
}

// Accepted sentences stand beside near misses that differ in one field: for a Pair cold start, 002
// in place of 006 is another command's answer, and a final 1 in place of 0 is a refusal.
INSTANTIATE_TEST_SUITE_P(
    ReceiverFamily, RestartAcknowledgement,
    ::testing::Values(
        AckCase{"PsrfVersionSentence", ReceiverProtocol::Psrf, RestartMode::Cold,
                "$PFTXTQYM-FIX-SIM-1.0*09", true},
        AckCase{"PsrfVersionWithoutChecksum", ReceiverProtocol::Psrf, RestartMode::Hot,
                "$PFTXTQYM-2.0", true},
        AckCase{"PsrfTokenOutsideTheIdentifier", ReceiverProtocol::Psrf, RestartMode::Cold,
                "$PSRF,FTXTQYM-1*00", false},
        AckCase{"PsrfAnyOtherSentence", ReceiverProtocol::Psrf, RestartMode::Cold,
                "$GPGGA,120001.000,,,,,0,00,,,M,0.0,M,,0000*59", false},
        AckCase{"PmtkStartUp", ReceiverProtocol::Pmtk, RestartMode::Warm, "$PMTK010,001*2E", true},
        AckCase{"PmtkBootText", ReceiverProtocol::Pmtk, RestartMode::Hot, "$PMTK011,MTKGPS*08",
                true},
        AckCase{"PmtkOtherSystemMessage", ReceiverProtocol::Pmtk, RestartMode::Cold,
                "$PMTK010,002*2D", false},
        AckCase{"PmtkCommandAcknowledgement", ReceiverProtocol::Pmtk, RestartMode::Hot,
                "$PMTK001,101,3*31", false},
        AckCase{"PmtkDoesNotTakeTheVersionSentence", ReceiverProtocol::Pmtk, RestartMode::Cold,
                "$PFTXTQYM-FIX-SIM-1.0*09", false},
        AckCase{"UbxBannerIsNoAcknowledgement", ReceiverProtocol::Ubx, RestartMode::ClearMemory,
                "$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50", false},
        AckCase{"PairColdStartDone", ReceiverProtocol::Pair, RestartMode::Cold, "$PAIR001,006,0*3D",
                true},
        AckCase{"PairAnotherCommandDone", ReceiverProtocol::Pair, RestartMode::Cold,
                "$PAIR001,002,0*39", false},
        AckCase{"PairColdStartRefused", ReceiverProtocol::Pair, RestartMode::Cold,
                "$PAIR001,006,1*3C", false},
        AckCase{"PairHotStartDone", ReceiverProtocol::Pair, RestartMode::Hot, "$PAIR001,004,0*3F",
                true}),
    [](const ::testing::TestParamInfo<AckCase>& info) { return info.param.legend; });

} // namespace
