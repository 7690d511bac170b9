// The one reading of a GGA that the pages' decoder, fixora-decode and fixora-ttff share: its
// verdict on the quality, its position where that can be true, its numbers and its texts.
#include "nmea/GgaReading.h"

#include "support/FixQualities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The field spans and the reading are temporaries that end with the return statement, so only the
// Values leave this helper. The tests pass it string literals, so the sentence itself outlives
// whatever the caller looks at.
GgaReading::Values Read(const char* sentence) {
    return GgaReading(NmeaFieldSpans(sentence)).Read();
}

TEST(GgaReading, OnlyAFixQualityIsAFix) {
    for (const FixQualityCase& c : kFixQualities) {
        const std::string gga = GgaOfQuality(c.quality);
        // The spans are made from the string's own characters, so the sentence is held in a named
        // variable for as long as they are used. IsFix() and the fix member of Read() must give
        // the same verdict for each quality.
        const NmeaFieldSpans fields(gga.c_str());
        EXPECT_EQ(GgaReading(fields).IsFix(), c.fix) << gga;
        EXPECT_EQ(GgaReading(fields).Read().fix, c.fix) << gga;
    }
}

TEST(GgaReading, ReadsTheValuesOfAGga) {
    const GgaReading::Values gga =
        Read("$GPGGA,120001.000,3723.2692,N,12158.3550,W,1,10,0.9,22.4,M,-31.5,M,,0000*46");
    EXPECT_EQ(gga.quality, "1");
    EXPECT_EQ(gga.satellitesUsed, 10);
    EXPECT_DOUBLE_EQ(*gga.hdop, 0.9);
    // The digits before the last two of the whole part are degrees and the rest are minutes:
    // 3723.2692 is 37 degrees and 23.2692 minutes, about 37.38782. West makes the longitude below
    // negative, about -121.97258.
    EXPECT_NEAR(*gga.latitude, 37 + 23.2692 / 60, 1e-12);
    EXPECT_NEAR(*gga.longitude, -(121 + 58.3550 / 60), 1e-12);
    EXPECT_DOUBLE_EQ(*gga.altitudeMslM, 22.4);
    EXPECT_DOUBLE_EQ(*gga.geoidSeparationM, -31.5);

    // Empty fields are unknown, not zero.
    const GgaReading::Values none = Read("$GPGGA,120002.000,,,,,0,00,,,M,,M,,0000*5A");
    EXPECT_EQ(none.quality, "0");
    // This asks whether a value is present, not what it is: a latitude holding 0.0 would still
    // count as present and fail here.
    EXPECT_FALSE(none.latitude || none.longitude || none.hdop || none.altitudeMslM ||
                 none.geoidSeparationM);
    EXPECT_EQ(none.satellitesUsed, 0);
}

TEST(GgaReading, APositionThatCannotBeTrueIsUnknown) {
    EXPECT_FALSE(Read("$GPGGA,1,37x3.2,S,12158.3,E,1,4,1.0*00").latitude);
    // South turns the sign, and one decimal is enough: 23.2 / 60 gives about -37.38667.
    EXPECT_NEAR(*Read("$GPGGA,1,3723.2,S,00158.3,E,1,4,1.0*00").latitude, -(37 + 23.2 / 60), 1e-12);
    // Though every character is a digit.
    for (const char* gga : {"$GPGGA,1,9999.9999,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,-3723.2692,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,3723.2692e5,N,12158.3550,W,1,4,1.0*00",
                            "$GPGGA,1,3760.0000,N,12158.3550,W,1,4,1.0*00"}) {
        // Each sentence has its own reason: 9999.9999 would be 99 degrees, past the pole, the next
        // two hold a sign and an exponent that a general number parser would take, and 3760.0000
        // has 60 minutes.
        EXPECT_FALSE(Read(gga).latitude) << gga;
        EXPECT_FALSE(GgaReading(NmeaFieldSpans(gga)).PositionCanBeTrue()) << gga;
    }
    const char* farWest = "$GPGGA,1,3723.2692,N,18100.0000,W,1,4,1.0*00";
    // The latitude here is good and only the 181 degrees of longitude are out of range, so one bad
    // half is enough to reject the position.
    EXPECT_FALSE(Read(farWest).longitude);
    EXPECT_FALSE(GgaReading(NmeaFieldSpans(farWest)).PositionCanBeTrue());
}

TEST(GgaReading, KeepsTheFieldTextsAsSent) {
    const NmeaFieldSpans fields("$GNGGA,123519,4807.038,N,01131.000,E,6,08,0.9,545.4,M,46.9,F,,");
    const GgaReading gga(fields);
    const GgaReading::Texts& t = gga.Text();
    // The texts are listed in the order of the sentence's fields, so two members taken from
    // swapped fields would show. Leading zeros, as in 08 and 01131.000, must survive.
    const std::vector<std::string_view> texts = {
        t.time,     t.latitude,     t.north,           t.longitude,
        t.east,     t.quality,      t.satellitesUsed,  t.hdop,
        t.altitude, t.altitudeUnit, t.geoidSeparation, t.geoidUnit};
    EXPECT_EQ(texts, (std::vector<std::string_view>{"123519", "4807.038", "N", "01131.000", "E",
                                                    "6", "08", "0.9", "545.4", "M", "46.9", "F"}));
}

TEST(GgaReading, IsAGgaOfTheTalkersRead) {
    EXPECT_TRUE(GgaReading::IsGga("$GPGGA,1,2", false));
    EXPECT_FALSE(GgaReading::IsGga("$GNGGA,1,2", false));
    EXPECT_TRUE(GgaReading::IsGga("$GNGGA,1,2", true));
    EXPECT_TRUE(GgaReading::IsGga("$GNGGA", true)); // the identifier alone
    EXPECT_FALSE(GgaReading::IsGga("$GPGGAX,1", true));
    EXPECT_FALSE(GgaReading::IsGga("$GPRMC,1", true));
    // The last three letters are GGA even here, so a test of those alone would accept it; the
    // leading P has to rule it out.
    EXPECT_FALSE(GgaReading::IsGga("$PGGGA,1", true)); // proprietary
}

} // namespace
