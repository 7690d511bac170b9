// The restart commands of each family, as bytes, against the values receivers document.
#include "gps/ReceiverFamily.h"

#include <gtest/gtest.h>

#include <string>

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

struct CommandCase {
    ReceiverProtocol protocol;
    RestartMode mode;
    const char* expected; // text, or hex bytes for a binary frame
};

const CommandCase kCommands[] = {
    {ReceiverProtocol::Psrf, RestartMode::Hot,
     "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,1*2D\r\n"},
    {ReceiverProtocol::Psrf, RestartMode::Warm,
     "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,2*2E\r\n"},
    {ReceiverProtocol::Psrf, RestartMode::Cold,
     "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,4*28\r\n"},
    {ReceiverProtocol::Psrf, RestartMode::ClearMemory,
     "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,8*24\r\n"},
    {ReceiverProtocol::Pmtk, RestartMode::Hot, "$PMTK101*32\r\n"},
    {ReceiverProtocol::Pmtk, RestartMode::Warm, "$PMTK102*31\r\n"},
    {ReceiverProtocol::Pmtk, RestartMode::Cold, "$PMTK103*30\r\n"},
    {ReceiverProtocol::Pmtk, RestartMode::ClearMemory, "$PMTK104*37\r\n"},
    {ReceiverProtocol::Pair, RestartMode::Hot, "$PAIR004*3E\r\n"},
    {ReceiverProtocol::Pair, RestartMode::Warm, "$PAIR005*3F\r\n"},
    {ReceiverProtocol::Pair, RestartMode::Cold, "$PAIR006*3C\r\n"},
    {ReceiverProtocol::Pair, RestartMode::ClearMemory, "$PAIR007*3D\r\n"},
    {ReceiverProtocol::Ubx, RestartMode::Hot, "B5 62 06 04 04 00 00 00 02 00 10 68"},
    {ReceiverProtocol::Ubx, RestartMode::Warm, "B5 62 06 04 04 00 01 00 02 00 11 6C"},
    {ReceiverProtocol::Ubx, RestartMode::Cold, "B5 62 06 04 04 00 FF FF 02 00 0E 61"},
    {ReceiverProtocol::Ubx, RestartMode::ClearMemory, "B5 62 06 04 04 00 FF FF 01 00 0D 5F"},
};

TEST(ReceiverFamily, EveryRestartCommandIsTheDocumentedBytes) {
    for (const CommandCase& c : kCommands) {
        const ReceiverFamily& family = ReceiverFamily::For(c.protocol);
        const std::string& bytes = family.Restart(c.mode);
        const std::string shown = c.protocol == ReceiverProtocol::Ubx ? Hex(bytes) : bytes;
        EXPECT_EQ(shown, c.expected)
            << family.name << " " << ReceiverFamily::RestartModeName(c.mode);
        EXPECT_EQ(family.RestartOf(bytes), c.mode) << family.name;
    }
}

TEST(ReceiverFamily, OnlyTheSirfStyleFamilyHasDevelopmentData) {
    const ReceiverFamily& psrf = ReceiverFamily::For(ReceiverProtocol::Psrf);
    EXPECT_EQ(psrf.developmentDataOff, "$PSRF105,0*3F\r\n");
    EXPECT_EQ(psrf.developmentDataOn, "$PSRF105,1*3E\r\n");
    for (ReceiverProtocol p :
         {ReceiverProtocol::Pmtk, ReceiverProtocol::Ubx, ReceiverProtocol::Pair})
        EXPECT_FALSE(ReceiverFamily::For(p).HasDevelopmentData()) << ReceiverFamily::NameOf(p);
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
