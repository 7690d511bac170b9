// The "auto" protocol: which family a receiver's first words give away, as they come from the
// port (binary frames and reads that split a sentence included).
#include "gps/ReceiverDetector.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct DetectCase {
    const char* legend;
    std::vector<std::string> reads; // what each read of the port brought, in order
    const char* family;             // nullptr: none decided
    const char* evidence;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const DetectCase kCases[] = {
    // Each family's greeting, as receivers of that family send it at start.
    {"pmtk start-up", {"$PMTK010,001*2E\r\n"}, "pmtk", "$PMTK010"},
    {"pmtk software version", {"$PMTK011,MTKGPS*08\r\n"}, "pmtk", "$PMTK011"},
    {"ubx banner", {"$GPTXT,01,01,02,u-blox ag - www.u-blox.com*50\r\n"}, "ubx", "u-blox"},
    {"ubx banner of a multi-GNSS talker",
     {"$GNTXT,01,01,02,u-blox AG - www.u-blox.com*4E\r\n"},
     "ubx",
     "u-blox"},
    {"ubx binary frame with zero bytes and no line end",
     {"\xB5\x62\x01\x07\x04\x00\x00\x00\x00\x00\x0C\x51"s},
     "ubx",
     "a UBX frame, class 01 id 07"},
    {"ubx frame split between reads, its sync too",
     {"\x01\x02\xB5"s, "\x62\x0A\x04\x00"s, "\x00\x0E\x34"s},
     "ubx",
     "a UBX frame, class 0A id 04"},
    {"ubx frame after a sync that was noise",
     {"\xB5\x62\x0A\x04\x03\x00 \xB5\x62\x0A\x04\x00\x00\x0E\x34"s},
     "ubx",
     "a UBX frame, class 0A id 04"},
    {"pair acknowledgement", {"$PAIR001,002,0*39\r\n"}, "pair", "$PAIR"},
    {"psrf text sentence", {"$PSRFTXT,Version:GSW3.5.0*76\r\n"}, "psrf", "$PSRF"},
    {"psrf version token", {"$PFTXTQYM-FIX-SIM-1.0*09\r\n"}, "psrf", "FTXTQYM"},
    // What decides nothing, or decides only once it is whole.
    {"plain position sentences",
     {"$GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*67\r\n"},
     nullptr,
     ""},
    {"text sentence that names no maker", {"$GPTXT,01,01,02,ANTSTATUS=OK*3B\r\n"}, nullptr, ""},
    {"maker named outside a text sentence", {"$GPZZZ,u-blox*00\r\n"}, nullptr, ""},
    {"maker named in a proprietary sentence", {"$PXTXT,u-blox*00\r\n"}, nullptr, ""},
    {"sentence still without its line end", {"$PMTK010,001*2E"}, nullptr, ""},
    // Noise at a wrong line speed holds the sync every few thousand bytes.
    {"ubx sync alone in noise", {"\x13\xB5\x62\x99\xFF\x37\x12\x00\x01\x02"s}, nullptr, ""},
    {"ubx frame with a wrong checksum",
     {"\xB5\x62\x01\x07\x04\x00\x00\x00\x00\x00\x0C\x52"s},
     nullptr,
     ""},
    {"ubx frame announcing more than a receiver sends",
     {"\xB5\x62\x01\x07\xFF\xFF"s + std::string(70000, '\0')},
     nullptr,
     ""},
    {"sentence while a noise sync waits for its frame",
     {"\xB5\x62\x01\x07\x00\x04\r\n$PMTK010,001*2E\r\n"s},
     "pmtk",
     "$PMTK010"},
    {"sentence split over reads", {"$PMT", "K010,0", "01*2E\r"}, "pmtk", "$PMTK010"},
    {"sentence after noise on its line",
     {"\x13\xFF garbage $PMTK010,001*2E\r\n"s},
     "pmtk",
     "$PMTK010"},
    {"identifier that only holds a family's text later", {"$GPPAIR,1*00\r\n"}, nullptr, ""},
    {"the first family seen wins", {"$PAIR001,002,0*39\r\n$PMTK010,001*2E\r\n"}, "pair", "$PAIR"},
    {"a long line keeps its start",
     {"$PMTK011," + std::string(500, 'x') + "\r\n"},
     "pmtk",
     "$PMTK011"},
};

class DetectReceiver : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectReceiver, DecidesFromTheFirstTriggerSeen) {
    const DetectCase& c = GetParam();
    ReceiverDetector detector;
    int decisions = 0;
    for (const std::string& read : c.reads) {
        if (detector.Feed(read.data(), read.size()))
            ++decisions;
    }
    if (!c.family) {
        EXPECT_EQ(detector.Decided(), nullptr);
        EXPECT_EQ(decisions, 0);
        return;
    }
    ASSERT_NE(detector.Decided(), nullptr);
    EXPECT_EQ(detector.Decided()->name, c.family);
    EXPECT_EQ(detector.Evidence(), c.evidence);
    EXPECT_EQ(decisions, 1);
}

INSTANTIATE_TEST_SUITE_P(Greetings, DetectReceiver, ::testing::ValuesIn(kCases),
                         LegendName<DetectCase>);

TEST(DetectReceiver, TellsTheFamilyOnceAndKeepsIt) {
    ReceiverDetector detector;
    const std::string pmtk = "$PMTK010,001*2E\r\n";
    const std::string ubx = "\xB5\x62\x0A\x04\x00\x00\x0E\x34";
    EXPECT_NE(detector.Feed(pmtk.data(), pmtk.size()), nullptr);
    // Another family's words later change nothing, and the decision is not told again.
    EXPECT_EQ(detector.Feed(ubx.data(), ubx.size()), nullptr);
    EXPECT_EQ(detector.Feed(pmtk.data(), pmtk.size()), nullptr);
    ASSERT_NE(detector.Decided(), nullptr);
    EXPECT_EQ(detector.Decided()->protocol, ReceiverProtocol::Pmtk);
}

} // namespace
