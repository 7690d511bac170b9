// fixora-decode --values: sentences in, epochs of numbers out, as a table of cases with a
// legend each; then the command line.
#include "tools/EpochReader.h"

#include "support/FixQualities.h"
#include "tools/ValuesWriter.h"
#include "tools/cli/JsonValue.h"
#include "tools/cli/JsonWriter.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The sentence with its checksum added, as a receiver sends it.
std::string Sum(const std::string& body) {
    // XOR over everything after the '$', which substr(1) skips. Only bytes go in, so sum stays
    // within 0xFF and %02X gives exactly two digits.
    unsigned sum = 0;
    for (char c : body.substr(1))
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return body + tail;
}

// One reader takes all the sentences, so a date from one can serve a later one. Finish comes last
// because no further time arrives to complete the epoch still open.
std::vector<EpochValues> Read(const std::vector<std::string>& sentences, bool anyTalker) {
    std::vector<EpochValues> epochs;
    EpochReader reader(anyTalker, [&](const EpochValues& e) { epochs.push_back(e); });
    for (const std::string& s : sentences)
        reader.Read(s.c_str());
    reader.Finish();
    return epochs;
}

// 4807.038 is 48 degrees and 7.038 minutes, 48.1173 degrees. A GGA has a time of day but no date,
// so alone it gives no epoch time.
const std::string kGga = Sum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kRmc = Sum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
// Its HDOP of 1.3 differs from the GGA's 0.9, so a test can tell which one was kept.
const std::string kGsa = Sum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
// Satellite 4 is in the GSA and has a level of 46; satellite 7 is not, and its level is left
// empty.
const std::string kGsv = Sum("$GPGSV,1,1,02,04,40,083,46,07,17,308,");

struct Case {
    const char* legend;
    std::vector<std::string> sentences;
    bool anyTalker;
    // What the last epoch holds.
    size_t epochs;
    // An empty value demands that the epoch has none. When no epoch is expected, this and the
    // fields below go uncompared.
    std::optional<double> latitude;
    std::optional<std::string> time;
    int mode;
    size_t satellites;
};
void PrintTo(const Case& c, std::ostream* os) {
    PrintLegend(c, os);
}

// Must stay below the sentences it copies, as these constants are initialised in the order
// written. In the third case the second GGA has no RMC after it and still gets a date, the one the
// first epoch brought. In the last, one satellite takes four fields, so the lone 7 after them must
// not count as another.
const Case kCases[] = {
    {"a fix with its date",
     {kGga, kRmc, kGsa, kGsv},
     false,
     1,
     48 + 7.038 / 60,
     "1994-03-23T12:35:19.000Z",
     3,
     2},
    {"no date yet: no time", {kGga}, false, 1, 48 + 7.038 / 60, std::nullopt, 3, 0},
    {"a new time completes the epoch",
     {kGga, kRmc, Sum("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
     false,
     2,
     48 + 7.038 / 60,
     "1994-03-23T12:35:20.000Z",
     3,
     0},
    {"a latitude of 100 degrees is no position",
     {Sum("$GPGGA,123519,9999.9999,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
     false,
     1,
     std::nullopt,
     std::nullopt,
     3,
     0},
    {"no fix: mode 1, no position",
     {Sum("$GPGGA,123519,,,,,0,00,,,M,,M,,"), Sum("$GPRMC,123519,V,,,,,,,230394,,")},
     false,
     1,
     std::nullopt,
     "1994-03-23T12:35:19.000Z",
     1,
     0},
    {"the GSA's mode is the receiver's word",
     {kGga, Sum("$GPGSA,A,2,04,05,,,,,,,,,,,2.5,1.3,2.1")},
     false,
     1,
     48 + 7.038 / 60,
     std::nullopt,
     2,
     0},
    {"GN sentences are not GP's",
     {Sum("$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,")},
     false,
     0,
     std::nullopt,
     std::nullopt,
     0,
     0},
    {"with every talker they are",
     {Sum("$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,")},
     true,
     1,
     48 + 7.038 / 60,
     std::nullopt,
     3,
     0},
    {"a signal ID is no satellite",
     {kGga, Sum("$GAGSV,1,1,01,11,40,083,46,7")},
     true,
     1,
     48 + 7.038 / 60,
     std::nullopt,
     3,
     1},
};

class EpochReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(EpochReaderCases, GiveTheirNumbers) {
    const Case& c = GetParam();
    const std::vector<EpochValues> epochs = Read(c.sentences, c.anyTalker);
    ASSERT_EQ(epochs.size(), c.epochs);
    // A case that expects no epoch is done here; back() on an empty vector is undefined.
    if (epochs.empty())
        return;
    const EpochValues& e = epochs.back();
    // Fatal, so the dereference below never meets an empty latitude.
    ASSERT_EQ(e.latitude.has_value(), c.latitude.has_value());
    if (c.latitude) {
        EXPECT_NEAR(*e.latitude, *c.latitude, 1e-12);
    }
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.mode, c.mode);
    EXPECT_EQ(e.satellites.size(), c.satellites);
}
INSTANTIATE_TEST_SUITE_P(Sentences, EpochReaderCases, ::testing::ValuesIn(kCases),
                         LegendName<Case>);

// A position, and a fix's mode, only for a fix quality.
TEST(EpochReader, OnlyAFixQualityGivesAPosition) {
    for (const FixQualityCase& c : kFixQualities) {
        SCOPED_TRACE('"' + std::string(c.quality) + '"');
        const std::vector<EpochValues> epochs = Read({GgaOfQuality(c.quality)}, false);
        ASSERT_EQ(epochs.size(), 1u);
        EXPECT_EQ(epochs[0].latitude.has_value(), c.fix);
        EXPECT_EQ(epochs[0].longitude.has_value(), c.fix);
        EXPECT_EQ(epochs[0].mode, c.fix ? 3 : 1);
    }
}

TEST(EpochReader, SpeedTrackAndSatellitesAreNumbersInTheirUnits) {
    const std::vector<EpochValues> epochs = Read({kGga, kRmc, kGsa, kGsv}, false);
    ASSERT_EQ(epochs.size(), 1u);
    const EpochValues& e = epochs[0];
    // A knot is 1852 m an hour, so 22.4 of them are about 11.524 m/s.
    EXPECT_NEAR(*e.speedMps, 22.4 * 1852 / 3600, 1e-9);
    EXPECT_DOUBLE_EQ(*e.trackDeg, 84.4);
    EXPECT_DOUBLE_EQ(*e.altitudeMsl, 545.4);
    EXPECT_DOUBLE_EQ(*e.hdop, 1.3); // the GSA's, over the GGA's
    EXPECT_DOUBLE_EQ(*e.pdop, 2.5);
    EXPECT_TRUE(e.satellites[0].used);     // 4 is in the GSA
    EXPECT_FALSE(e.satellites[1].used);    // 7 is not
    EXPECT_FALSE(e.satellites[1].snrDbHz); // no level: absent, not 0
}

TEST(EpochReader, NumbersSatellitesAsGpsdDoes) {
    // GPS and SBAS numbers pass unchanged; the others are shifted into ranges of their own,
    // GLONASS by 64, Galileo by 300, BeiDou by 400 and QZSS by 192.
    const struct {
        Constellation c;
        int svid, prn, gnssid;
    } cases[] = {
        {Constellation::GPS, 5, 5, 0},        {Constellation::GLONASS, 1, 65, 6},
        {Constellation::Galileo, 11, 311, 2}, {Constellation::BeiDou, 19, 419, 3},
        {Constellation::QZSS, 1, 193, 5},     {Constellation::SBAS, 35, 35, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EpochReader::GpsdPrn(c.c, c.svid), c.prn) << Constellations::Name(c.c);
        EXPECT_EQ(EpochReader::GnssId(c.c), c.gnssid) << Constellations::Name(c.c);
    }
}

TEST(ValuesWriter, WritesTpvAndSkyObjectsAndCsvRows) {
    const std::vector<EpochValues> epochs = Read({kGga, kRmc, kGsa, kGsv}, false);
    for (const auto format : {ValuesWriter::Format::Json, ValuesWriter::Format::Csv}) {
        char* buffer = nullptr;
        size_t size = 0;
        // buffer and size are sure to be valid only after a flush or fclose, and buffer then
        // belongs to the caller, so the text is copied before it is freed.
        std::FILE* memory = open_memstream(&buffer, &size);
        {
            JsonWriter out(memory);
            ValuesWriter(out, format).Write(epochs[0]);
            out.Flush();
        }
        std::fclose(memory);
        const std::string text(buffer, size);
        std::free(buffer);
        if (format == ValuesWriter::Format::Csv) {
            // The row ends with two satellites in view, one of them used, and an empty last field.
            EXPECT_EQ(text, std::string(ValuesWriter::CsvHeader()) +
                                "\n1994-03-23T12:35:19.000Z,GP,3,1,48.1173,11.516666667,545.4,"
                                "11.524,84.4,1.3,2.5,2.1,2,1,\n");
            continue;
        }
        const size_t newline = text.find('\n');
        JsonValue tpv, sky;
        ASSERT_TRUE(JsonValue::Parse(text.substr(0, newline), tpv)) << text;
        // The second object starts after the first newline, and the length leaves out the last
        // one: in 10 characters with the first newline at 4, it is 10 - 4 - 2 = 4 characters, from
        // 5 to 8.
        ASSERT_TRUE(JsonValue::Parse(text.substr(newline + 1, text.size() - newline - 2), sky))
            << text;
        EXPECT_EQ(tpv["class"].string, "TPV");
        EXPECT_DOUBLE_EQ(tpv["lon"].number, 11.516666667);
        // 545.4 m above sea level plus the GGA's geoid separation of 46.9 m.
        EXPECT_DOUBLE_EQ(tpv["altHAE"].number, 592.3);
        EXPECT_EQ(sky["class"].string, "SKY");
        EXPECT_EQ(sky["satellites"].items.size(), 2u);
        EXPECT_EQ(sky["satellites"].items[1]["ss"].type, JsonValue::Type::Null); // left out
    }
}

} // namespace
