// The decoders, sentence in and texts out, on pages without windows.
#include "nmea/ParserFixture.h"
#include "support/CaseName.h"
#include "support/FixQualities.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"

#include <cctype>
#include <cstdio>
#include <locale.h>
#include <random>
#include <string>

namespace {

using DecoderTest = ParserFixture;

// One GGA and the three texts it must leave. The legend tells the case apart in the output of a
// failure.
struct GgaCase {
    const char* legend;
    const char* sentence;
    const char* latitude;
    const char* longitude;
    const char* altitude;
};
// GoogleTest finds this overload through the type's namespace. Without a printer it would show a
// parameter as its raw bytes.
void PrintTo(const GgaCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const GgaCase kGgaCases[] = {
    {"fix quality 1: positions taken by character position",
     "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47", "N48°07'2.28\"",
     "E011°31'0.00\"", "545.4M"},
    {"three decimals padded to four: .038 is 380 ten-thousandths of a minute",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", "N48°07'2.28\"",
     "E011°31'0.00\"", "545.4M"},
    {"two and one decimals padded to four", "$GPGGA,1,4807.38,N,01131.5,W,1,,,1,M",
     "N48°07'22.80\"", "W011°31'30.00\"", "1M"},
    {"more than four decimals: the first four count", "$GPGGA,1,4807.03809,N,01131.00009,E,1,,,1,M",
     "N48°07'2.28\"", "E011°31'0.00\"", "1M"},
    {"no decimals", "$GPGGA,1,4807,N,01131.,E,1,,,1,M", "N48°07'0.00\"", "E011°31'0.00\"", "1M"},
    {"fix quality 2 (differential) is a fix",
     "$GPGGA,000000,3351.9999,S,15112.0005,W,2,08,0.9,-12.0,M,,,,*00", "S33°51'59.99\"",
     "W151°12'0.03\"", "-12.0M"},
    {"fix quality 6 (estimated) is a fix", "$GPGGA,000000,0000.0000,N,00000.0000,E,6,00,,0,M,,,,",
     "N00°00'0.00\"", "E000°00'0.00\"", "0M"},
    {"a wrong checksum is decoded as a right one",
     "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*00", "N48°07'2.28\"",
     "E011°31'0.00\"", "545.4M"},
    {"short fields give short texts, never an error", "$GPGGA,,48,,1,E,1,,,,,", "48°'0.00\"",
     "E1°'0.00\"", ""},
    {"the unit is taken as received", "$GPGGA,1,4807.0380,N,01131.0000,E,1,,,88,F*",
     "N48°07'2.28\"", "E011°31'0.00\"", "88F"},
};

class GgaTest : public ParserFixture, public ::testing::WithParamInterface<GgaCase> {};

// GoogleTest makes a new fixture for each case, so the texts compared were written by that case's
// sentence alone.
TEST_P(GgaTest, StoresPositionAndAltitudeTexts) {
    const GgaCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    Parse(c.sentence);
    EXPECT_EQ(U8(Info().m_strLatitude), c.latitude);
    EXPECT_EQ(U8(Info().m_strLongitude), c.longitude);
    EXPECT_EQ(U8(Info().m_strAltitude), c.altitude);
}

INSTANTIATE_TEST_SUITE_P(Cases, GgaTest, ::testing::ValuesIn(kGgaCases), LegendName<GgaCase>);

TEST_F(DecoderTest, OnlyAFixQualityShowsThePositionAndIsHeardAsAFix) {
    for (const FixQualityCase& c : kFixQualities) {
        SCOPED_TRACE('"' + std::string(c.quality) + '"');
        // The texts before are the other kind, so that the case's GGA is what changed them.
        Parse(c.fix ? "$GPGGA,000000,,,,,0,00,,,M,,,,"
                    : "$GPGGA,000000,3351.9999,S,15112.0005,W,2,08,0.9,-12.0,M,,,,");
        // The count is taken after the preparing sentence, because for a quality that is no fix
        // that sentence is itself a fix and has already been heard.
        const int fixesBefore = m_listener.fixes;
        Parse(GgaOfQuality(c.quality).c_str());
        EXPECT_EQ(m_listener.fixes - fixesBefore, c.fix ? 1 : 0);
        if (c.fix) {
            EXPECT_EQ(U8(Info().m_strLatitude), "N48°07'2.28\"");
            EXPECT_EQ(U8(Info().m_strLongitude), "E011°31'0.00\"");
            EXPECT_EQ(U8(Info().m_strAltitude), "545.4M");
        } else {
            // Without a fix the position and altitude are not left as they were or blanked: they
            // go back to these zero texts, so an old position does not stay on show.
            EXPECT_EQ(U8(Info().m_strLatitude), "N000°00'00.00\"");
            EXPECT_EQ(U8(Info().m_strLongitude), "E000°00'00.00\"");
            EXPECT_EQ(U8(Info().m_strAltitude), "0M");
        }
    }
}

TEST_F(DecoderTest, GgaSecondsAreRoundedAsPrintfRoundsThem) {
    // Every four-digit fraction of a minute, against the C library's own "%02.02f".
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // The locale is set for this thread only. It makes snprintf write a decimal point whatever the
    // environment says, both in the sentences sent and in the texts expected.
    locale_t previous = uselocale(c);
    for (int k = 0; k <= 9999; ++k) {
        char sentence[96], expected[64];
        std::snprintf(sentence, sizeof sentence, "$GPGGA,1,4807.%04d,N,01131.%04d,E,1,,,1,M", k, k);
        Parse(sentence);
        // One ten-thousandth of a minute is 0.006 seconds, so k = 380 gives 2.28. The largest, k =
        // 9999, gives 59.994 and rounds to 59.99, so no fraction is ever expected to show as
        // 60.00.
        std::snprintf(expected, sizeof expected, "N48°07'%02.02f\"", k * 0.006);
        ASSERT_EQ(U8(Info().m_strLatitude), expected) << k;
        std::snprintf(expected, sizeof expected, "E011°31'%02.02f\"", k * 0.006);
        ASSERT_EQ(U8(Info().m_strLongitude), expected) << k;
    }
    // The thread must leave the locale before it is freed, as a freed locale may not stay in use.
    uselocale(previous);
    freelocale(c);
}

TEST_F(DecoderTest, GgaNeedsTheTextsAndAFixListenerAndTellsItOfEachFix) {
    const char gga[] = "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    // The refresh is returned to the caller and not carried out by the decoder; here it names the
    // Information page. The next sentence has quality 0 and must not be counted as a fix.
    EXPECT_EQ(Parse(gga), SentenceDecoder::Refresh::Information);
    Parse("$GPGGA,123519,4807.0380,N,01131.0000,E,0,08,0.9,545.4,M,46.9,M,,*47");
    Parse(gga);
    EXPECT_EQ(m_listener.fixes, 2) << "one for each GGA with a fix";

    // The text is emptied first, so that a GGA stored in spite of the missing listener would show.
    // The listener is a precondition of the whole sentence, not only of the call to it.
    Info().m_strLatitude.Empty();
    m_targets.fixListener = nullptr;
    EXPECT_EQ(Parse(gga), SentenceDecoder::Refresh::None) << "not even a refresh";
    EXPECT_TRUE(Info().m_strLatitude.IsEmpty());
    m_targets.fixListener = &m_listener;

    // Now the texts are missing and the listener is there. The GGA must not be reported as a fix
    // either, which is why the count is still 2 below.
    m_targets.information = nullptr;
    for (const char* s :
         {gga, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
          "$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1*39", "$FTXTQYM1.0"})
        EXPECT_EQ(Parse(s), SentenceDecoder::Refresh::None) << s;
    // The target is put back only for reading: the texts were out of the decoder's reach during
    // the loop and must still be empty.
    m_targets.information = &m_info;
    EXPECT_TRUE(Info().m_strUtcTime.IsEmpty());
    EXPECT_TRUE(Info().m_strFixMode.IsEmpty());
    EXPECT_TRUE(Info().m_strVersion.IsEmpty());
    EXPECT_EQ(m_listener.fixes, 2);
    // GSA's satellite half stands alone; without the Information texts no mode is copied.
    EXPECT_EQ(Sat().m_nUsed, 2);
    // The mode reaches the table by way of the Information texts, so the table keeps the text it
    // had before although the same GSA gave it two used satellites.
    EXPECT_EQ(U8(Sat().m_strFixMode), "N/A");
}

// One RMC and the four texts it must leave; the position fields of the sentence are not among
// them.
struct RmcCase {
    const char* legend;
    const char* sentence;
    const char* time;
    const char* speed;
    const char* course;
    const char* date;
};
void PrintTo(const RmcCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const RmcCase kRmcCases[] = {
    {"status A: 10.0 knots x 1.8518518",
     "$GPRMC,123519,A,4807.038,N,01131.000,E,10.0,084.4,230394,,*6A", "12:35:19", "18.52 km/h",
     "084.4°", "23/03/94"},
    {"status V: time and date still stored", "$GPRMC,235959.000,V,,,,,10.0,084.4,311299,,,N*00",
     "23:59:59", "0 km/h", "0°", "31/12/99"},
    {"status empty counts as no fix", "$GPRMC,010203,,,,,,1.0,2.0,010100", "01:02:03", "0 km/h",
     "0°", "01/01/00"},
    {"status a (lower case) counts as no fix", "$GPRMC,010203,a,,,,,1.0,2.0,010100", "01:02:03",
     "0 km/h", "0°", "01/01/00"},
    {"zero speed keeps two decimals", "$GPRMC,010203,A,,,,,0,,010100", "01:02:03", "0.00 km/h", "°",
     "01/01/00"},
    {"short time and date give short parts", "$GPRMC,12,A,,,,,,,3", "12::", "0.00 km/h", "°",
     "3//"},
    {"speed read from its first ten characters", "$GPRMC,,A,,,,,000000001.5,1,", "::", "1.85 km/h",
     "1°", "//"},
};

class RmcTest : public ParserFixture, public ::testing::WithParamInterface<RmcCase> {};

// Time and date are cut into pairs of characters, with the separators written even where a pair is
// missing: a time of 12 gives 12:: and an empty date gives //.
TEST_P(RmcTest, StoresTimeSpeedCourseAndDate) {
    const RmcCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    Parse(c.sentence);
    EXPECT_EQ(U8(Info().m_strUtcTime), c.time);
    EXPECT_EQ(U8(Info().m_strSpeed), c.speed);
    EXPECT_EQ(U8(Info().m_strCourse), c.course);
    EXPECT_EQ(U8(Info().m_strDate), c.date);
}

INSTANTIATE_TEST_SUITE_P(Cases, RmcTest, ::testing::ValuesIn(kRmcCases), LegendName<RmcCase>);

TEST_F(DecoderTest, RmcSpeedIsFormattedAsPrintfFormatsIt) {
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = uselocale(c);
    // This covers every tenth of a knot from 0.0 to 2000.0. Tenths are counted as integers so that
    // the text sent is exact: 105 is written as 10.5.
    for (int tenths = 0; tenths <= 20000; ++tenths) {
        char sentence[96], expected[64];
        std::snprintf(sentence, sizeof sentence, "$GPRMC,1,A,,,,,%d.%d,,", tenths / 10,
                      tenths % 10);
        Parse(sentence);
        // The factor has to be the decoder's own, digit for digit, since a more exact one would
        // change some second decimals at high speeds. The width of 2 never pads, as the shortest
        // text, 0.00, is already longer.
        std::snprintf(expected, sizeof expected, "%02.02f km/h", (tenths / 10.0) * 1.8518518);
        ASSERT_EQ(U8(Info().m_strSpeed), expected) << tenths;
    }
    uselocale(previous);
    freelocale(c);
}

// The length of the used list is also the count the table must report, so an empty list stands for
// no satellite used.
struct GsaCase {
    const char* legend;
    const char* sentence;
    const char* mode;
    std::vector<std::string> used;
    const char* pdop;
    const char* hdop;
    const char* vdop;
};
void PrintTo(const GsaCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// Empty PRN fields are skipped and the rest move up, so 04,05,,09 fills the first three places.
// The mode is compared as a text, which is why 03 is no fix, and the PRN of that sentence is
// stored all the same. Fields that a short sentence lacks read as empty, so its DOP texts are
// blank.
const GsaCase kGsaCases[] = {
    {"mode 3, used PRNs packed to the front",
     "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
     "3D",
     {"04", "05", "09", "12", "24"},
     "2.5",
     "1.3",
     "2.1"},
    {"mode 2", "$GPGSA,A,2,07,,,,,,,,,,,,1.0,1.0,1.0", "2D", {"07"}, "1.0", "1.0", "1.0"},
    {"mode 1 means no fix", "$GPGSA,A,1,,,,,,,,,,,,,,,", "Fix not available", {}, "", "", ""},
    {"empty mode", "$GPGSA,A,,,,,,,,,,,,,,,,", "Fix not available", {}, "", "", ""},
    {"mode 03 is not 3", "$GPGSA,A,03,01,,,,,,,,,,,,,,", "Fix not available", {"01"}, "", "", ""},
    {"fields 3, 4 and 7 filled",
     "$GPGSA,M,3,01,02,,,03,,,,,,,,9.9,8.8,7.7",
     "3D",
     {"01", "02", "03"},
     "9.9",
     "8.8",
     "7.7"},
    {"all twelve PRN fields",
     "$GPGSA,A,3,1,2,3,4,5,6,7,8,9,10,11,12,1,2,3*00",
     "3D",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
     "1",
     "2",
     "3"},
    {"a short sentence", "$GPGSA,A,3,05", "3D", {"05"}, "", "", ""},
};

class GsaTest : public ParserFixture, public ::testing::WithParamInterface<GsaCase> {};

TEST_P(GsaTest, StoresModeUsedPrnsAndDop) {
    const GsaCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    // This fills all twelve places and the three DOP texts first. A case with fewer satellites or
    // empty DOP fields then shows that the count starts again from zero and that old values do not
    // stay.
    Parse("$GPGSA,A,3,31,32,33,34,35,36,37,38,39,40,41,42,5.0,5.0,5.0");
    Parse(c.sentence);
    EXPECT_EQ(U8(Info().m_strFixMode), c.mode);
    // The same mode is expected in both targets, as one GSA feeds the Information page and the
    // satellite table.
    EXPECT_EQ(U8(Sat().m_strFixMode), c.mode);
    // The count is asserted, not just expected, because the loop below reads as many places as the
    // case lists.
    ASSERT_EQ(Sat().m_nUsed, static_cast<int>(c.used.size()));
    for (size_t i = 0; i < c.used.size(); ++i)
        EXPECT_EQ(U8(Sat().m_strUsedPrn[i]), c.used[i]);
    EXPECT_EQ(U8(Info().m_strPdop), c.pdop);
    EXPECT_EQ(U8(Info().m_strHdop), c.hdop);
    EXPECT_EQ(U8(Info().m_strVdop), c.vdop);
}

INSTANTIATE_TEST_SUITE_P(Cases, GsaTest, ::testing::ValuesIn(kGsaCases), LegendName<GsaCase>);

// The table as one text per slot, "prn/elevation/azimuth/snr/used".
std::vector<std::string> Slots(SatelliteTable& sat) {
    // All the slots are listed whatever the in-view count is, so writes past that count show too.
    // An empty and unused slot reads as four slashes and a dash.
    std::vector<std::string> slots;
    for (int k = 0; k < SatelliteTable::kSlots; ++k)
        slots.push_back(sat.m_strPrn[k].ToUtf8() + "/" + sat.m_strElevation[k].ToUtf8() + "/" +
                        sat.m_strAzimuth[k].ToUtf8() + "/" + sat.m_strSnr[k].ToUtf8() + "/" +
                        (sat.m_bUsed[k] == 1 ? "u" : "-"));
    return slots;
}

// Puts a marker in every slot so that a test can tell a slot left alone from one written with
// empty texts. The in-view count and the list of used PRNs are not touched.
void FillOld(SatelliteTable& sat) {
    for (int k = 0; k < SatelliteTable::kSlots; ++k) {
        sat.m_strPrn[k] = L"old";
        sat.m_strElevation[k] = L"old";
        sat.m_strAzimuth[k] = L"old";
        sat.m_strSnr[k] = L"old";
        sat.m_bUsed[k] = 0;
    }
}

// What Slots() gives for a slot that FillOld() marked and nothing has written since; the two must
// be changed together.
const std::string kOld = "old/old/old/old/-";

TEST_F(DecoderTest, GsvGroupFillsFourSlotsPerMessageAndTheRemainder) {
    FillOld(Sat());
    // The GSA has to come first, because a slot's used flag is worked out while the GSV that fills
    // it is decoded. Here 03 and 13 are in use.
    Parse("$GPGSA,A,3,03,13,,,,,,,,,,,2.5,1.3,2.1");
    Parse("$GPGSV,3,1,10,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74");
    Parse("$GPGSV,3,2,10,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74");
    // Message n starts at slot (n - 1) x 4, so this third one starts at slot 8. Of 10 in view, 10
    // - 8 = 2 remain, and slots 10 and 11 are not written.
    Parse("$GPGSV,3,3,10,22,42,067,42,24,14,311,43*75");
    EXPECT_EQ(Sat().m_nInView, 10);
    const std::vector<std::string> expected = {"03/03/111/00/u",
                                               "04/15/270/00/-",
                                               "06/01/010/00/-",
                                               "13/06/292/00/u",
                                               "14/25/170/00/-",
                                               "16/57/208/39/-",
                                               "18/67/296/40/-",
                                               "19/40/246/00/-",
                                               "22/42/067/42/-",
                                               "24/14/311/43/-",
                                               kOld,
                                               kOld};
    EXPECT_EQ(Slots(Sat()), expected);
}

TEST_F(DecoderTest, GsvUsedFlagsComeFromTheLatestGsaAndCompareTextsExactly) {
    // The two PRNs are 3 and 04, one without and one with its leading zero, so that a comparison
    // by number would mark all three satellites of the next sentence.
    Parse("$GPGSA,A,3,3,04,,,,,,,,,,,,,");
    Parse("$GPGSV,1,1,03,03,10,100,30,04,20,200,40,3,30,300,");
    EXPECT_EQ(Slots(Sat())[0], "03/10/100/30/-"); // "03" is not "3"
    EXPECT_EQ(Slots(Sat())[1], "04/20/200/40/u");
    EXPECT_EQ(Slots(Sat())[2], "3/30/300//u");
    // A later GSA does not recompute the flags of slots already written.
    Parse("$GPGSA,A,3,03,,,,,,,,,,,,,,");
    // The latest GSA names 03 alone, yet slot 0 stays unused and slot 1 stays used until another
    // GSV writes them.
    EXPECT_EQ(Sat().m_bUsed[0], 0);
    EXPECT_EQ(Sat().m_bUsed[1], 1);
}

TEST_F(DecoderTest, GsvMessageBeyondTheCountStoresNothing) {
    FillOld(Sat());
    Parse("$GPGSV,1,1,02,01,02,003,04,05,06,007,08");
    // Message 3 of 2 would start at slot 8 if it were accepted. It must not replace the in-view
    // count either, so the 2 stays and the 9 is ignored.
    Parse("$GPGSV,2,3,09,11,12,013,14,15,16,017,18");
    EXPECT_EQ(Sat().m_nInView, 2);
    EXPECT_EQ(Slots(Sat())[0], "01/02/003/04/-");
    for (int k = 2; k < SatelliteTable::kSlots; ++k)
        EXPECT_EQ(Slots(Sat())[k], kOld) << k;
}

TEST_F(DecoderTest, GsvSatellitesOutsideTheTableAreDroppedAlone) {
    // A fourth message with 14 in view asks for slots 12 to 13: nothing is stored, and the
    // in-view count stays as the first message reported it.
    FillOld(Sat());
    // The first message sets the in-view count to 14, more than the table has slots. That count is
    // kept as reported; only the writing is limited.
    Parse("$GPGSV,4,1,14,01,01,001,01,02,02,002,02,03,03,003,03,04,04,004,04");
    Parse("$GPGSV,4,4,14,13,13,013,13,14,14,014,14");
    EXPECT_EQ(Sat().m_nInView, 14);
    std::vector<std::string> slots = Slots(Sat());
    EXPECT_EQ(slots[3], "04/04/004/04/-");
    for (int k = 4; k < SatelliteTable::kSlots; ++k)
        EXPECT_EQ(slots[k], kOld) << k;

    // A message numbered below 1 (an empty or 0 number field) is no part of a group and
    // stores nothing, whatever its count says.
    for (const char* s : {"$GPGSV,,,,01,01,001,01*00", "$GPGSV,1,0,02,01,01,001,01,02,02,002,02",
                          "$GPGSV,3,-1,09,01,01,001,01"}) {
        SCOPED_TRACE(s);
        FillOld(Sat());
        // The 9 is a marker that none of these sentences may change, although some carry an
        // in-view number of their own.
        Sat().m_nInView = 9;
        Parse(s);
        EXPECT_EQ(Sat().m_nInView, 9);
        for (const std::string& slot : Slots(Sat()))
            EXPECT_EQ(slot, kOld);
    }

    // A last message whose remainder is above four (its first message was lost) fills the
    // slots up to 11 and no further.
    FillOld(Sat());
    // A message after the first works with the stored count and not with its own. With 40 stored,
    // the remainder from slot 4 on is 36, so writing goes on to the end of the table; with the
    // sentence's own 08 it would have been 4 and would have stopped after slot 7.
    Sat().m_nInView = 40;
    Parse("$GPGSV,2,2,08,05,05,005,05,06,06,006,06,07,07,007,07,08,08,008,08");
    slots = Slots(Sat());
    EXPECT_EQ(slots[3], kOld);
    EXPECT_EQ(slots[4], "05/05/005/05/-");
    EXPECT_EQ(slots[7], "08/08/008/08/-");
    // Slots 8 to 11 are written, not skipped: the sentence has no fields left for them, so they
    // become empty.
    for (int k = 8; k < SatelliteTable::kSlots; ++k)
        EXPECT_EQ(slots[k], "////-") << k;

    // Counts far out of range never reach outside the table (ASan watches the writes).
    for (const char* s : {"$GPGSV,-2147483648,-2147483648,2147483647,1,2,3,4",
                          "$GPGSV,9999999999,-9999999999,9999999999,1,2,3,4",
                          "$GPGSV,2147483647,2147483647,1,1,2,3,4", "$GPGSV,-3,-3,,1,2,3,4",
                          "$GPGSV,0,-1,5", "$GPGSV,1,0,12"})
        Parse(s);
    // None of these sentences is a first message, so the count set by hand above must still be
    // there.
    EXPECT_EQ(Sat().m_nInView, 40);
}

TEST_F(DecoderTest, GsvNeedsTheSatelliteTable) {
    m_targets.satellites = nullptr;
    EXPECT_EQ(Parse("$GPGSV,1,1,01,01,02,003,04"), SentenceDecoder::Refresh::None);
    // The two halves of a GSA are independent: without the table it still stores the mode and the
    // DOP texts and still asks for the Information refresh. A GSV has no other target, so it asks
    // for nothing.
    EXPECT_EQ(Parse("$GPGSA,A,3,01,,,,,,,,,,,,1.0,2.0,3.0"), SentenceDecoder::Refresh::Information);
    m_targets.satellites = &m_table;
    // The table is attached again before it is read, to show that the sentences decoded without it
    // left it untouched.
    EXPECT_EQ(Sat().m_nInView, 0);
    EXPECT_EQ(Sat().m_nUsed, 0);
    EXPECT_EQ(U8(Info().m_strFixMode), "3D");
    EXPECT_EQ(U8(Info().m_strPdop), "1.0");
    EXPECT_EQ(Parse("$GPGSV,1,1,01,01,02,003,04"), SentenceDecoder::Refresh::Satellite);
}

// One sentence and the version text that must stand after it, which is the text set beforehand
// where the sentence brings no version.
struct VersionCase {
    const char* legend;
    const char* sentence;
    const char* version;
};
void PrintTo(const VersionCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The version starts at the QYM inside the token, so the FTXT before it is dropped, and it runs to
// the first comma or asterisk or to the end. A second token further on is ordinary text of the
// version. An identifier that is already known, such as $GPGGA, goes to its own decoder and is not
// searched.
const VersionCase kVersionCases[] = {
    {"token in the identifier", "$PFTXTQYM2.4.1_build7,1,2*5C", "QYM2.4.1_build7"},
    {"token alone", "$FTXTQYM", "QYM"},
    {"identifier ends at the asterisk", "$XFTXTQYMv3*77", "QYMv3"},
    {"first occurrence counts", "$FTXTQYMaFTXTQYMb", "QYMaFTXTQYMb"},
    {"token after the first comma changes nothing", "$GPTXT,01,01,FTXTQYM9.9*00", "before"},
    {"token cut by the asterisk changes nothing", "$FTXT*QYM1", "before"},
    {"token in lower case changes nothing", "$ftxtqym1", "before"},
    {"a known identifier is never searched", "$GPGGA,FTXTQYM", "before"},
};

class VersionTest : public ParserFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, TakesTheVersionFromTheIdentifierOnly) {
    const VersionCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    // The marker separates a sentence that changes nothing from one that stores an empty version.
    Info().m_strVersion = L"before";
    Parse(c.sentence);
    EXPECT_EQ(U8(Info().m_strVersion), c.version);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTest, ::testing::ValuesIn(kVersionCases),
                         LegendName<VersionCase>);

TEST_F(DecoderTest, OtherTalkersAndUnknownIdentifiersChangeNothing) {
    // Each text misses a known identifier in its own way: another talker, lower case, a letter or
    // a tab too many, no dollar sign, a comma or an asterisk inside it, or an early end. The other
    // talkers are ignored because all-talkers decoding is off unless a test turns it on.
    for (const char* s :
         {"$GNGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47",
          "$GLGSV,1,1,01,65,10,100,30", "$GNRMC,123519,A,,,,,10.0,1,230394", "$GNGSA,A,3,01,,,,,,",
          "$gpgga,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M", "$GPGGA2,1,4807.0380,N,,,1",
          "GPGGA,1,4807.0380,N,,,1", "$GP,GGA,1,4807.0380,N,,,1", "$G*PGGA,1,4807.0380,N,,,1",
          "$GPGGA\t,1,4807.0380,N,,,1", "$GPGG", "$", ""}) {
        SCOPED_TRACE(s);
        // All the sentences go to one fixture, which stays empty for as long as nothing is stored,
        // so the trace names the first sentence that breaks this.
        Parse(s);
        EXPECT_TRUE(Info().m_strLatitude.IsEmpty());
        EXPECT_TRUE(Info().m_strUtcTime.IsEmpty());
        EXPECT_TRUE(Info().m_strFixMode.IsEmpty());
        EXPECT_EQ(Sat().m_nInView, 0);
        EXPECT_EQ(Sat().m_nUsed, 0);
    }
}

// The application's entry decodes into its sheet's pages, and GGA, as the pages it needs,
// wants the Settings page for its fix listener.
TEST(ApplicationParser, DecodesIntoTheSheetsPagesAndNothingWithoutASheet) {
    const char gga[] = "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    // With no sheet set there is nothing to decode into, and a null sentence must be accepted as
    // well. Both calls only have to return.
    theApp.ParseSentence(gga);
    theApp.ParseSentence(nullptr);

    CMainSheet sheet(IDS_APP_TITLE, nullptr, 0);
    theApp.m_pMainSheet = &sheet;
    CSetting* setting = sheet.m_pSetting;
    // With the Settings page taken away the GGA has no fix listener, so its position must not
    // reach the Information page. The pointer is kept and put back for the second half.
    sheet.m_pSetting = nullptr;
    theApp.ParseSentence(gga);
    EXPECT_TRUE(sheet.m_pInformation->m_strLatitude.IsEmpty());
    sheet.m_pSetting = setting;
    theApp.ParseSentence(gga);
    theApp.ParseSentence("$GPGSV,1,1,01,07,02,003,04");
    // The sheet is a local object, so the application must let go of it before it goes out of
    // scope. The pages can still be read through the sheet itself.
    theApp.m_pMainSheet = nullptr;
    EXPECT_EQ(sheet.m_pInformation->m_strLatitude.ToUtf8(), "N48°07'2.28\"");
    EXPECT_EQ(sheet.m_pSatellite->m_strPrn[0].ToUtf8(), "07");
    sheet.DestroyWindow();
}

} // namespace

namespace {

TEST_F(DecoderTest, RandomSentencesKeepTheTableWithinItsBounds) {
    // Known identifiers with random fields, numbers far out of range among them; the table's
    // invariants hold after each (and AddressSanitizer watches every write).
    std::mt19937 rng(9);
    // The generator has a fixed seed, so each run makes the same sentences in the same order and a
    // failure comes back.
    const char* ids[] = {"$GPGGA", "$GPRMC", "$GPGSA", "$GPGSV", "$FTXTQYM"};
    const char* pieces[] = {"",    "0",  "1",  "2",    "3",          "4",
                            "-1",  "9",  "12", "13",   "2147483647", "-2147483648",
                            "1e9", " 7", "*",  "\xB0", "$",          "99999999999"};
    for (int round = 0; round < 50000; ++round) {
        std::string s = ids[rng() % 5];
        // From 0 to 39 fields, so that sentences end early as well as run past the last field a
        // decoder reads.
        int fields = static_cast<int>(rng() % 40);
        for (int i = 0; i < fields; ++i) {
            s += ',';
            s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        }
        // The table is not reset between rounds: a GSV may meet the used list of a GSA many rounds
        // before, so the sentence printed on a failure may not be enough to repeat it alone.
        Parse(s.c_str());
        ASSERT_GE(Sat().m_nUsed, 0) << s;
        // The used list has one place per slot, so a count above kSlots would let the loop over
        // the used PRNs below read past its end.
        ASSERT_LE(Sat().m_nUsed, SatelliteTable::kSlots) << s;
        for (int k = 0; k < SatelliteTable::kSlots; ++k)
            ASSERT_TRUE(Sat().m_bUsed[k] == 0 || Sat().m_bUsed[k] == 1) << s;
        // Empty PRN fields are skipped when the list is packed, so every place below the count
        // must hold a text.
        for (int j = 0; j < Sat().m_nUsed; ++j)
            ASSERT_FALSE(Sat().m_strUsedPrn[j].IsEmpty()) << s;
    }
}

} // namespace
