// How a source is named: every form the port map, --port and the tools take, and the
// mistakes a user makes in them.
#include "SourceName.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using Kind = SourceName::Kind;

// Feeds SourceName::Parse from two tables, one of texts it must accept and one of texts it must
// refuse. An accepted text is compared field by field with the expected kind, host, port and path;
// a refused one only by the start of its message. The replay options have no columns in the
// accepting table, so a separate test covers them, together with HasScheme, which is called
// without a parse.
struct NameCase {
    const char* legend;
    const char* text;
    Kind kind;
    const char* host;
    const char* port;
    const char* path;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const NameCase kNames[] = {
    {"Device", "/dev/ttyUSB0", Kind::Device, "", "", "/dev/ttyUSB0"},
    {"Tcp", "tcp://192.168.1.20:4001", Kind::Tcp, "192.168.1.20", "4001", ""},
    {"TcpIpv6", "tcp://[::1]:4001", Kind::Tcp, "::1", "4001", ""},
    {"UdpPortOnly", "udp://10110", Kind::Udp, "", "10110", ""},
    {"UdpAnyAddress", "udp://:10110", Kind::Udp, "", "10110", ""},
    {"UdpBound", "udp://127.0.0.1:10110", Kind::Udp, "127.0.0.1", "10110", ""},
    {"GpsdDefaults", "gpsd://", Kind::Gpsd, "localhost", "2947", ""},
    {"GpsdDeviceOnly", "gpsd:///dev/ttyACM0", Kind::Gpsd, "localhost", "2947", "/dev/ttyACM0"},
    {"GpsdHostOnly", "gpsd://pi.lab", Kind::Gpsd, "pi.lab", "2947", ""},
    {"GpsdEverything", "gpsd://127.0.0.1:2948/dev/pts/3", Kind::Gpsd, "127.0.0.1", "2948",
     "/dev/pts/3"},
};

class SourceNameParse : public ::testing::TestWithParam<NameCase> {};

TEST_P(SourceNameParse, TakesEveryForm) {
    const NameCase& c = GetParam();
    SourceName name;
    std::string error;
    // A refusal ends the test here, as the fields below have meaning only after a successful
    // parse.
    ASSERT_TRUE(SourceName::Parse(c.text, name, error)) << error;
    EXPECT_EQ(name.kind, c.kind);
    EXPECT_EQ(name.host, c.host);
    EXPECT_EQ(name.port, c.port);
    EXPECT_EQ(name.path, c.path);
}

INSTANTIATE_TEST_SUITE_P(SourceNameTest, SourceNameParse, ::testing::ValuesIn(kNames),
                         LegendName<NameCase>);

struct BadCase {
    const char* legend;
    const char* text;
    const char* error; // the start of the message
};

void PrintTo(const BadCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The port rows sit just outside the range: 65536 is one more than 16 bits can hold, and 0 is
// refused as well.
const BadCase kBad[] = {
    {"RelativeDevice", "ttyUSB0", "a device must be an absolute path"},
    {"TcpNoPort", "tcp://bench", "expected tcp://HOST:PORT"},
    {"TcpNoHost", "tcp://:4001", "expected tcp://HOST:PORT"},
    {"TcpPortTooLarge", "tcp://bench:65536", "expected tcp://HOST:PORT"},
    {"TcpPortZero", "tcp://bench:0", "expected tcp://HOST:PORT"},
    {"UdpNoPort", "udp://bench", "expected udp://[HOST]:PORT"},
    {"Ipv6Unclosed", "tcp://[::1:4001", "expected tcp://HOST:PORT"},
    {"GpsdBadPort", "gpsd://localhost:gps", "expected gpsd://"},
    {"ReplayRelative", "replay://a.txt", "expected replay:///FILE"},
    {"ReplayBadSpeed", "replay:///a.txt?speed=0", "the replay speed"},
    {"Unknown", "http://x:80", "unknown source 'http://'"},
};

class SourceNameRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(SourceNameRefuse, SaysWhatIsWrong) {
    const BadCase& c = GetParam();
    SourceName name;
    std::string error;
    EXPECT_FALSE(SourceName::Parse(c.text, name, error));
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix and leaves the rest of the message free to change.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(SourceNameTest, SourceNameRefuse, ::testing::ValuesIn(kBad),
                         LegendName<BadCase>);

TEST(SourceNameTest, ReplayOptionsAndWhatIsNoScheme) {
    SourceName name;
    std::string error;
    // loop stands alone while speed takes a value, and the space in the file name must come
    // through unchanged.
    ASSERT_TRUE(SourceName::Parse("replay:///tmp/a b.txt?loop&speed=0.5", name, error)) << error;
    EXPECT_EQ(name.kind, Kind::Replay);
    EXPECT_EQ(name.path, "/tmp/a b.txt");
    EXPECT_TRUE(name.loop);
    EXPECT_DOUBLE_EQ(name.speed, 0.5);
    // A file name with "://" in a folder's name is still a file name.
    EXPECT_FALSE(SourceName::HasScheme("./a://b"));
    EXPECT_FALSE(SourceName::HasScheme("/dev/ttyUSB0"));
    EXPECT_TRUE(SourceName::HasScheme("udp://:10110"));
}

} // namespace
