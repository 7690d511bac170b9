// What makes a sentence's values believable: its checksum, position fields that can be true,
// and which talkers are taken under "auto".
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"
#include "nmea/PositionField.h"
#include "nmea/SentenceChecksum.h"
#include "nmea/TalkerChoice.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Verdict = SentenceChecksum::Verdict;

// The sentence is stored without its line ending, since Check takes it bare. The test adds "\r\n"
// only for the copy it feeds to the assembler.
struct ChecksumCase {
    const char* legend;
    const char* sentence;
    Verdict verdict;
};
// googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints. Without it a failure would show the struct's raw bytes.
void PrintTo(const ChecksumCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The sum is the XOR of the bytes between $ and the first asterisk. For "$A\tB*0A" that is 0x41 ^
// 0x09 = 0x48, then 0x48 ^ 0x42 = 0x0A. "$GPRMC,A" sums to 26, so *27 is wrong by value, while
// "*2" and "*26 " are wrong by form: exactly two hexadecimal digits must follow and end the
// sentence.
const ChecksumCase kChecksumCases[] = {
    {"a right sum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
     Verdict::Right},
    {"another sum", "$GPRMC,A*27", Verdict::Wrong},
    {"a right sum in lower case", "$GPRMC,X*3f", Verdict::Right},
    {"and in capitals", "$GPRMC,X*3F", Verdict::Right},
    {"one byte changed in the body",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46", Verdict::Wrong},
    {"no asterisk: no checksum to check", "$GPGGA,123519,4807.038,N", Verdict::Absent},
    {"one digit lost", "$GPRMC,A*2", Verdict::Wrong},
    {"a byte after the sum", "$GPRMC,A*26 ", Verdict::Wrong},
    {"not hexadecimal", "$GPRMC,A*G1", Verdict::Wrong},
    {"an asterisk with nothing after it", "$GPRMC,A*", Verdict::Wrong},
    {"the empty body sums to zero", "$*00", Verdict::Right},
    {"the first asterisk is the one that counts", "$GPRMC,X*3F*3F", Verdict::Wrong},
    {"a tab in the body is summed", "$A\tB*0A", Verdict::Right},
};

// Keeps the sum the byte rules hand on with a sentence.
class SumSink : public LineSink {
public:
    void OnLine(const char*, int, int) override {}
    void OnSentence(const char*, int) override {}
    // Copies the sum, because the reference is only known to be good during the call. A later
    // sentence would overwrite it, so the test feeds one sentence per sink.
    void OnSummedSentence(const char*, int, const SentenceSum& s) override { sum = s; }
    // The sink keeps no pointer to the text, so it does not matter how long the bytes stay valid
    // after a call.
    bool TakesTextInPlace() const override { return true; }
    bool TakesSums() const override { return true; }
    SentenceSum sum;
};

class SentenceChecksumCases : public ::testing::TestWithParam<ChecksumCase> {};

// Reaches the verdict by two routes, from the text alone and from a sum taken during assembly, and
// holds both to the same table.
TEST_P(SentenceChecksumCases, GivesItsVerdict) {
    const ChecksumCase& c = GetParam();
    EXPECT_EQ(SentenceChecksum::Check(c.sentence), c.verdict);
    // Only a wrong sum bars decoding. A sentence without an asterisk is Absent and must still be
    // decodable.
    EXPECT_EQ(SentenceChecksum::Decodable(c.sentence), c.verdict != Verdict::Wrong);
    // The same verdict from the sum the byte rules took while they scanned the sentence.
    const std::string line = std::string(c.sentence) + "\r\n";
    // Both scan variants must hand on the same sum. Each pass builds a new assembler and sink, so
    // the second cannot succeed on a sum left by the first.
    for (const auto scan : {LineAssembler::Scan::Wide, LineAssembler::Scan::Portable}) {
        LineAssembler assembler(scan);
        SumSink sink;
        assembler.Feed(line.data(), line.size(), sink);
        // A verdict drawn from a sum that was never delivered would prove nothing, so the case
        // stops here.
        ASSERT_TRUE(sink.sum.known);
        EXPECT_EQ(SentenceChecksum::Check(c.sentence, sink.sum), c.verdict);
    }
}
// googletest needs test names that are unique within the suite, which matters when a row is added.
INSTANTIATE_TEST_SUITE_P(Sums, SentenceChecksumCases, ::testing::ValuesIn(kChecksumCases),
                         LegendName<ChecksumCase>);

struct PositionCase {
    const char* legend;
    const char* value;
    const char* hemisphere;
    PositionField::Axis axis;
    // nullopt means the field is refused, which differs from a position of 0 degrees.
    std::optional<double> degrees;
};
void PrintTo(const PositionCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

using Axis = PositionField::Axis;
// The last two digits before the point, with the decimals, are minutes and the digits before them
// are degrees. "4807.038" is 48 + 7.038 / 60 = 48.1173, and "01131.000" with W is -(11 + 31 / 60),
// about -11.5167. The limits themselves are allowed: 18000.0000 is taken, and one ten-thousandth
// of a minute more is refused.
const PositionCase kPositionCases[] = {
    {"a latitude north", "4807.038", "N", Axis::Latitude, 48 + 7.038 / 60},
    {"a longitude west", "01131.000", "W", Axis::Longitude, -(11 + 31.0 / 60)},
    {"south is negative", "3723.2692", "S", Axis::Latitude, -(37 + 23.2692 / 60)},
    {"no hemisphere is taken as north", "3723.2692", "", Axis::Latitude, 37 + 23.2692 / 60},
    {"exactly 90 degrees", "9000.0000", "N", Axis::Latitude, 90.0},
    {"exactly 180 degrees", "18000.0000", "E", Axis::Longitude, 180.0},
    {"an empty field", "", "N", Axis::Latitude, std::nullopt},
    {"beyond 90 degrees of latitude", "9999.9999", "N", Axis::Latitude, std::nullopt},
    {"beyond 180 degrees of longitude", "18000.0001", "E", Axis::Longitude, std::nullopt},
    {"minutes of 60", "4860.000", "N", Axis::Latitude, std::nullopt},
    {"a sign", "-3723.2692", "N", Axis::Latitude, std::nullopt},
    {"an exponent", "3723.2692e5", "N", Axis::Latitude, std::nullopt},
    {"two points", "37.23.2692", "N", Axis::Latitude, std::nullopt},
    {"a space", "37 23.2692", "N", Axis::Latitude, std::nullopt},
    {"fewer than two minute digits", "7.5", "N", Axis::Latitude, std::nullopt},
    {"only a point", ".", "N", Axis::Latitude, std::nullopt},
};

class PositionFieldCases : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionFieldCases, IsReadOrRefused) {
    const PositionCase& c = GetParam();
    const std::optional<double> got = PositionField::Degrees(c.value, c.hemisphere, c.axis);
    // This must be an ASSERT: if a value came back for a row that expects none, going on would
    // dereference an empty optional below.
    ASSERT_EQ(got.has_value(), c.degrees.has_value());
    if (got) {
        // The tolerance leaves room for rounding in another order of operations. Neighbouring
        // doubles near 180 lie about 3e-14 apart.
        EXPECT_NEAR(*got, *c.degrees, 1e-12);
    }
    // Valid gets no hemisphere, so it must agree with Degrees from the digits and the axis alone.
    EXPECT_EQ(PositionField::Valid(c.value, c.axis), c.degrees.has_value());
}
INSTANTIATE_TEST_SUITE_P(Fields, PositionFieldCases, ::testing::ValuesIn(kPositionCases),
                         LegendName<PositionCase>);

TEST(TalkerChoice, NamesAreReadInAnyLetterCase) {
    EXPECT_EQ(TalkerChoice::Parse("gp"), Talkers::Gp);
    EXPECT_EQ(TalkerChoice::Parse("ANY"), Talkers::Any);
    EXPECT_EQ(TalkerChoice::Parse("Auto"), Talkers::Auto);
    // GN is a talker found in sentences but not a setting. Unknown and empty names give nullopt
    // rather than falling back to Auto.
    EXPECT_EQ(TalkerChoice::Parse("GN"), std::nullopt);
    EXPECT_EQ(TalkerChoice::Parse(""), std::nullopt);
    // Whatever spelling Name returns, Parse must turn it back into the same setting.
    for (const Talkers t : {Talkers::Gp, Talkers::Any, Talkers::Auto})
        EXPECT_EQ(TalkerChoice::Parse(TalkerChoice::Name(t)), t);
}

struct StreamCase {
    const char* legend;
    std::vector<const char*> ids;
    bool chosen;
    // Also false while nothing is chosen, so it has to be read together with chosen to tell GP
    // from undecided.
    bool anyTalker;
    int changes; // how many times Observe reported a new choice
};
void PrintTo(const StreamCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// Going to any talker takes two GN fix sentences with no GP fix sentence between them; satellite
// sentences such as $GPGSV neither count nor interrupt. One GP fix sentence is enough to go back.
// In the last row $GNGGA changes nothing, $GNRMC chooses any talker and $GPGGA returns to GP,
// which makes two changes.
const StreamCase kStreamCases[] = {
    {"nothing heard yet is GP's rule", {}, false, false, 0},
    {"a GP receiver is GP", {"$GPGGA", "$GPGSA", "$GPRMC", "$GPGGA"}, true, false, 1},
    {"a GN receiver is any within one epoch", {"$GNGGA", "$GPGSV", "$GNRMC"}, true, true, 1},
    {"one stray other fix sentence is not enough", {"$GNGGA", "$GPGSV"}, false, false, 0},
    {"a receiver mixing GP and GN fix sentences stays GP",
     {"$GPGGA", "$GNRMC", "$GPGGA", "$GNRMC", "$GPGGA"},
     true,
     false,
     1},
    {"satellites of other talkers do not choose", {"$GLGSV", "$GAGSV", "$GNGSA"}, false, false, 0},
    {"proprietary sentences are no talker", {"$PGRMC", "$PGRMC", "$PSRFGGA"}, false, false, 0},
    {"a receiver that turns to GN is followed",
     {"$GPGGA", "$GPRMC", "$GNGGA", "$GNRMC"},
     true,
     true,
     2},
    {"and back to GP", {"$GNGGA", "$GNRMC", "$GPGGA"}, true, false, 2},
};

class TalkerChoiceStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(TalkerChoiceStreams, ChooseFromWhatTheReceiverSends) {
    const StreamCase& c = GetParam();
    TalkerChoice choice(Talkers::Auto);
    int changes = 0;
    // Observe returns true only when the choice changes, not on each sentence that confirms it, so
    // four GP sentences still count one change.
    for (const char* id : c.ids)
        changes += choice.Observe(id) ? 1 : 0;
    EXPECT_EQ(choice.Chosen(), c.chosen);
    EXPECT_EQ(choice.AnyTalker(), c.anyTalker);
    EXPECT_EQ(changes, c.changes);
    // Reset must drop the choice whatever the stream had led to, including the rows that ended on
    // any talker.
    choice.Reset();
    EXPECT_FALSE(choice.Chosen());
    EXPECT_FALSE(choice.AnyTalker());
}
INSTANTIATE_TEST_SUITE_P(Streams, TalkerChoiceStreams, ::testing::ValuesIn(kStreamCases),
                         LegendName<StreamCase>);

TEST(TalkerChoice, AFixedSettingIsNeverChanged) {
    for (const Talkers t : {Talkers::Gp, Talkers::Any}) {
        TalkerChoice choice(t);
        // Under Auto this stream would change the choice three times: to any, to GP and to any
        // again. A fixed setting must report none of them.
        for (const char* id : {"$GNGGA", "$GNRMC", "$GPGGA", "$GNGGA", "$GNRMC"})
            EXPECT_FALSE(choice.Observe(id));
        EXPECT_EQ(choice.AnyTalker(), t == Talkers::Any);
    }
}

} // namespace
