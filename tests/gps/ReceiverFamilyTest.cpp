// The restart commands of each family, as bytes, against the values receivers document.
#include "gps/ReceiverFamily.h"

#include "support/DocumentedCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(ReceiverFamily, EveryCommandIsTheDocumentedBytes) {
    for (const DocumentedCommands& documented : kDocumentedCommands) {
        const auto protocol = ReceiverFamily::FromName(documented.name);
        ASSERT_TRUE(protocol) << documented.name;
        const ReceiverFamily& family = ReceiverFamily::For(*protocol);
        for (size_t i = 0; i < 4; ++i) {
            const auto mode = static_cast<RestartMode>(i);
            const std::string& bytes = family.Restart(mode);
            EXPECT_EQ(Hex(bytes), Hex(documented.restarts[i]))
                << family.name << " " << ReceiverFamily::RestartModeName(mode);
            EXPECT_EQ(family.RestartOf(bytes), mode) << family.name;
        }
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
                ASSERT_GE(c.size(), 8u);
                EXPECT_EQ(c.substr(0, 2), "\xB5\x62");
                const size_t length =
                    static_cast<unsigned char>(c[4]) | static_cast<unsigned char>(c[5]) << 8;
                ASSERT_EQ(c.size(), 6 + length + 2) << Hex(c);
                unsigned a = 0, b = 0;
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
            ASSERT_EQ(star, c.size() - 5) << c;
            unsigned sum = 0;
            for (size_t i = 1; i < star; ++i)
                sum ^= static_cast<unsigned char>(c[i]);
            EXPECT_EQ(std::stoul(c.substr(star + 1, 2), nullptr, 16), sum) << c;
            // Upper-case digits, as receivers print them.
            EXPECT_EQ(c.substr(star + 1, 2).find_first_of("abcdef"), std::string::npos) << c;
        }
    }
}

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
    EXPECT_EQ(pmtk.RestartOf("$PMTK101*32"), RestartMode::Hot);
}

} // namespace
