// Every talker: satellites identified by (constellation, number), a table per talker's GSV
// group, the used satellites as the union of an epoch's GSAs, the twelve bars' choice, and
// the bounds, all on plain targets.
#include "nmea/ParserFixture.h"
#include "support/CaseName.h"

#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* legend;
    char first, second;
    int number;
    const char* label; // "" when the number names no satellite
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const KeyCase kKeys[] = {
    {"GP 1 to 32 is GPS", 'G', 'P', 5, "G05"},
    {"GP 33 to 64 is SBAS, kept as numbered", 'G', 'P', 33, "S33"},
    {"GP 65 to 96 is GLONASS slot 1 to 32", 'G', 'P', 76, "R12"},
    {"GN reads the same ranges", 'G', 'N', 96, "R32"},
    {"GP 193 is QZSS 1", 'G', 'P', 193, "J01"},
    {"GP 97 names no satellite", 'G', 'P', 97, ""},
    {"GP 0 names no satellite", 'G', 'P', 0, ""},
    {"GL numbered 65 to 96", 'G', 'L', 65, "R01"},
    {"GL numbered from 1", 'G', 'L', 12, "R12"},
    {"GA numbers Galileo from 1", 'G', 'A', 11, "E11"},
    {"GB numbers BeiDou from 1", 'G', 'B', 23, "C23"},
    {"BD is BeiDou too", 'B', 'D', 23, "C23"},
    {"GQ numbers QZSS from 1", 'G', 'Q', 2, "J02"},
    {"GI numbers NavIC from 1", 'G', 'I', 3, "I03"},
    {"GA above 64 is beyond the table", 'G', 'A', 65, ""},
    {"an unknown talker names none", 'G', 'X', 5, ""},
};

class ConstellationKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConstellationKey, ComesFromTheTalkerAndTheNumber) {
    const KeyCase& c = GetParam();
    SatelliteKey key{};
    const bool found =
        Constellations::Key(Constellations::OfTalker(c.first, c.second), c.number, key);
    EXPECT_EQ(found ? SatelliteTable::Label(key).ToUtf8() : "", c.label);
}

INSTANTIATE_TEST_SUITE_P(Talkers, ConstellationKey, ::testing::ValuesIn(kKeys),
                         LegendName<KeyCase>);

class AllTalkers : public ParserFixture {
protected:
    AllTalkers() { DecodeAllTalkers(); }

    // Every satellite in view as "label/snr/u" (u when used, - when not).
    std::vector<std::string> InView() {
        std::vector<SatelliteTable::Shown> shown;
        Sat().SatellitesInView(shown);
        return Texts(shown);
    }
    std::vector<std::string> Bars() {
        std::vector<SatelliteTable::Shown> shown, bars;
        Sat().SatellitesInView(shown);
        SatelliteTable::ChooseBars(shown, bars);
        return Texts(bars);
    }
    static std::vector<std::string> Texts(const std::vector<SatelliteTable::Shown>& shown) {
        std::vector<std::string> texts;
        for (const SatelliteTable::Shown& s : shown)
            texts.push_back(SatelliteTable::Label(s.satellite->key).ToUtf8() + "/" +
                            s.satellite->snr.ToUtf8() + "/" + (s.used ? "u" : "-"));
        return texts;
    }
    void ParseAll(const std::vector<const char*>& sentences) {
        for (const char* s : sentences)
            Parse(s);
    }
};

TEST_F(AllTalkers, OtherTalkersFillTheSameTextsAndTellTheListener) {
    ParseAll({"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
              "$GNRMC,123519,A,4807.038,N,01131.000,E,10.0,084.4,230394,003.1,W*6A",
              "$GLGSA,A,3,65,,,,,,,,,,,,2.5,1.3,2.1", "$BDTXT,FTXTQYM2.0"});
    EXPECT_EQ(U8(Info().m_strLatitude), "N48°07'2.28\"");
    EXPECT_EQ(U8(Info().m_strAltitude), "545.4M");
    EXPECT_EQ(U8(Info().m_strSpeed), "18.52 km/h");
    EXPECT_EQ(U8(Info().m_strFixMode), "3D");
    EXPECT_EQ(U8(Sat().m_strFixMode), "3D");
    EXPECT_EQ(U8(Info().m_strVdop), "2.1");
    EXPECT_EQ(m_listener.fixes, 1);
    // The version token is searched for as before; proprietary and odd identifiers are not
    // taken for the four sentences.
    ParseAll({"$PGRMC,1,2,3,4,5,6,7,8,9", "$gngga,1,4807.0380,N,,,1", "$G1GGA,1,4807.0380,N,,,1"});
    EXPECT_EQ(U8(Info().m_strUtcTime), "12:35:19");
    EXPECT_EQ(U8(Info().m_strLatitude), "N48°07'2.28\"");
}

TEST_F(AllTalkers, EachTalkersGroupFillsItsOwnTableAndThePageShowsTheirUnion) {
    ParseAll({"$GPGSV,2,1,05,11,10,100,30,02,20,200,40,40,30,300,20,70,40,040,10,1",
              "$GPGSV,2,2,05,05,50,050,,1", "$GAGSV,1,1,02,11,60,060,35,03,70,070,45,7"});
    EXPECT_EQ(Sat().m_nInView, 7) << "the sum of the talkers' counts";
    EXPECT_EQ(InView(), (std::vector<std::string>{"G02/40/-", "G05//-", "G11/30/-", "R06/10/-",
                                                  "E03/45/-", "E11/35/-", "S40/20/-"}));
    // A new GPS group leaves Galileo's table alone.
    Parse("$GPGSV,1,1,01,07,10,100,25,1");
    EXPECT_EQ(Sat().m_nInView, 3);
    EXPECT_EQ(InView(), (std::vector<std::string>{"G07/25/-", "E03/45/-", "E11/35/-"}));
}

TEST_F(AllTalkers, APartThatDoesNotFollowClearsOnlyItsTalkersSatellites) {
    const char* galileo = "$GAGSV,1,1,01,11,60,060,35";
    const char* first = "$GPGSV,3,1,09,11,10,100,30,02,20,200,40,03,30,300,20,04,40,040,10";
    const struct {
        const char* legend;
        const char* part;
    } bad[] = {
        {"a part skipped", "$GPGSV,3,3,09,05,50,050,"},
        {"the count changed", "$GPGSV,2,2,09,05,50,050,"},
        {"numbered above the count", "$GPGSV,3,4,09,05,50,050,"},
        {"numbered 0", "$GPGSV,3,0,09,05,50,050,"},
        {"no numbers", "$GPGSV,,,,05,50,050,"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.legend);
        Parse(galileo);
        Parse(first);
        ASSERT_EQ(InView().size(), 5u);
        EXPECT_EQ(Parse(b.part), SentenceDecoder::Refresh::Satellite);
        EXPECT_EQ(InView(), (std::vector<std::string>{"E11/35/-"}));
        EXPECT_EQ(Sat().m_nInView, 1);
    }
    // Decoding carries on with the next group.
    Parse("$GPGSV,1,1,01,09,10,100,31");
    EXPECT_EQ(InView(), (std::vector<std::string>{"G09/31/-", "E11/35/-"}));
}

// Used: the union of the GSAs of the epoch, which begins at the first GSA after a GGA or RMC
// with a new time; the mode and DOP are the epoch's last GSA's.
TEST_F(AllTalkers, UsedIsTheUnionOfTheEpochsGsas) {
    ParseAll({"$GPGSV,2,1,05,05,10,100,30,07,20,200,40,76,30,300,20,09,40,040,10",
              "$GPGSV,2,2,05,13,50,050,22", "$GAGSV,1,1,02,05,60,060,35,11,70,070,45"});
    const struct {
        const char* legend;
        std::vector<const char*> sentences;
        std::vector<std::string> used;
        const char* pdop;
    } epochs[] = {
        {"GSAs after the GGA, one per system ID",
         {"$GNGGA,100000.00,,,,,1", "$GNGSA,A,3,05,07,,,,,,,,,,,1.1,1,1,1",
          "$GNGSA,A,3,76,,,,,,,,,,,,1.2,1,1,2", "$GNGSA,A,3,11,,,,,,,,,,,,1.3,1,1,3"},
         {"G05/30/u", "G07/40/u", "R12/20/u", "E11/45/u"},
         "1.3"},
        {"an RMC with the same time begins nothing",
         {"$GNRMC,100000.00,A", "$GNGSA,A,3,05,,,,,,,,,,,,1.4,1,1,3"},
         {"G05/30/u", "G07/40/u", "R12/20/u", "E05/35/u", "E11/45/u"},
         "1.4"},
        {"a new time: the next GSA begins the epoch",
         {"$GNGGA,100001.00,,,,,1", "$GNGSA,A,3,09,,,,,,,,,,,,1.5,1,1,1"},
         {"G09/10/u"},
         "1.5"},
        {"a receiver that sends its GSAs before its GGA",
         {"$GNGGA,100002.00,,,,,1", "$GNGSA,A,2,13,,,,,,,,,,,,1.6,1,1,1",
          "$GNGSA,A,2,05,,,,,,,,,,,,1.7,1,1,3", "$GNGGA,100003.00,,,,,1", "$GNRMC,100003.00,A"},
         {"G13/22/u", "E05/35/u"},
         "1.7"},
        {"its next GSA begins the epoch after that GGA",
         {"$GNGSA,A,3,07,,,,,,,,,,,,1.75,1,1,1", "$GNGGA,100004.00,,,,,1"},
         {"G07/40/u"},
         "1.75"},
        {"talker numbering without a system ID",
         {"$GNGGA,100003.00,,,,,1", "$GNGSA,A,3,07,76,,,,,,,,,,,1.8,1,1",
          "$GAGSA,A,3,05,,,,,,,,,,,,1.9,1,1"},
         {"G07/40/u", "R12/20/u", "E05/35/u"},
         "1.9"},
    };
    for (const auto& e : epochs) {
        SCOPED_TRACE(e.legend);
        ParseAll(e.sentences);
        std::vector<std::string> used;
        for (const std::string& s : InView())
            if (s.back() == 'u')
                used.push_back(s);
        EXPECT_EQ(used, e.used);
        EXPECT_EQ(Sat().m_nUsed, static_cast<int>(e.used.size()));
        EXPECT_EQ(U8(Info().m_strPdop), e.pdop);
    }
    EXPECT_EQ(U8(Info().m_strFixMode), "3D");
}

TEST_F(AllTalkers, TheBarsShowTheUsedFirstThenTheStrongestThenConstellationAndNumber) {
    ParseAll({"$GPGSV,4,1,14,01,10,100,30,02,10,100,45,03,10,100,30,04,10,100,",
              "$GPGSV,4,2,14,05,10,100,20,06,10,100,20,07,10,100,50,08,10,100,10",
              "$GPGSV,4,3,14,09,10,100,12,10,10,100,11,11,10,100,13,12,10,100,14",
              "$GPGSV,4,4,14,66,10,100,30,40,10,100,30", "$GAGSV,1,1,02,01,10,100,30,02,10,100,20",
              "$GNGGA,1,,,,,1", "$GNGSA,A,3,03,66,,,,,,,,,,,1,1,1,1",
              "$GNGSA,A,3,01,,,,,,,,,,,,1,1,1,3"});
    // Used: G03, R02 (66 under system ID 1 is GLONASS) and E01, all at 30: GPS, GLONASS,
    // Galileo. Then the rest by SNR; 30 ties G01 and S40 (GPS before SBAS), 20 ties G05, G06
    // and E02; the weakest four, G09, G10, G08 and G04 (empty), are left out.
    EXPECT_EQ(Bars(), (std::vector<std::string>{"G03/30/u", "R02/30/u", "E01/30/u", "G07/50/-",
                                                "G02/45/-", "G01/30/-", "S40/30/-", "G05/20/-",
                                                "G06/20/-", "E02/20/-", "G12/14/-", "G11/13/-"}));
    EXPECT_EQ(InView().size(), 16u) << "the sky still shows every one";
}

TEST_F(AllTalkers, TheTableKeepsWhatFitsAndDropsTheRestAlone) {
    // 70 Galileo satellites in view: a group holds 64 slots, and numbers above 64 name none.
    std::string sentence;
    for (int m = 1; m <= 18; ++m) {
        sentence = "$GAGSV,18," + std::to_string(m) + ",70";
        for (int i = 0; i < 4; ++i)
            sentence += "," + std::to_string(4 * (m - 1) + i + 1) + ",10,100,30";
        Parse(sentence.c_str());
    }
    EXPECT_EQ(InView().size(), 64u);
    EXPECT_EQ(InView().back(), "E64/30/-");
    EXPECT_EQ(Sat().m_nInView, 70) << "as the receiver counts them";

    // Eight talkers' groups are kept apart; a ninth group is dropped alone.
    for (const char* s :
         {"$GPGSV,1,1,01,01,1,1,1", "$GLGSV,1,1,01,65,1,1,1", "$GBGSV,1,1,01,01,1,1,1",
          "$BDGSV,1,1,01,02,1,1,1", "$GQGSV,1,1,01,01,1,1,1", "$GIGSV,1,1,01,01,1,1,1",
          "$GNGSV,1,1,01,02,1,1,1", "$GPGSV,1,1,01,03,1,1,1,8"})
        Parse(s);
    EXPECT_EQ(Sat().m_nGroups, SatelliteTable::kMaxGroups);
    EXPECT_EQ(InView().size(), 64u + 7u) << "G03 of the ninth group is not among them";
    // A group emptied by a bad part makes room for it.
    Parse("$GQGSV,2,2,01,01,1,1,1");
    Parse("$GPGSV,1,1,01,03,1,1,1,8");
    EXPECT_EQ(InView().size(), 64u + 7u);
    EXPECT_EQ(InView()[2], "G03/1/-");
}

TEST_F(AllTalkers, AGroupUnderWayIsNeverMadeRoomOf) {
    // Eight groups; the last, QZSS's, is between its two parts. Its count in view is missing,
    // so it shows nothing yet, but it has begun: it is no empty group.
    for (const char* s :
         {"$GPGSV,1,1,01,01,1,1,1", "$GLGSV,1,1,01,65,1,1,1", "$GBGSV,1,1,01,01,1,1,1",
          "$BDGSV,1,1,01,02,1,1,1", "$GIGSV,1,1,01,01,1,1,1", "$GNGSV,1,1,01,02,1,1,1",
          "$GAGSV,1,1,01,03,1,1,1", "$GQGSV,2,1,,01,1,1,1,02,1,1,1,03,1,1,1,04,1,1,1"})
        Parse(s);
    ASSERT_EQ(Sat().m_nGroups, SatelliteTable::kMaxGroups);
    const std::vector<std::string> before = InView();
    // A ninth group finds no room: it is the one dropped (its G03 is not shown), and QZSS's
    // group takes its second part.
    Parse("$GPGSV,1,1,01,03,1,1,1,8");
    EXPECT_EQ(InView(), before);
    EXPECT_EQ(std::string(Sat().m_groups[7].talker, 2), "GQ");
    Parse("$GQGSV,2,2,,05,1,1,1");
    EXPECT_EQ(Sat().m_groups[7].lastPart, 2);
}

TEST_F(AllTalkers, ASignalsGroupIsKeptApartFromTheTalkersOtherSignal) {
    ParseAll({"$GPGSV,1,1,02,05,10,100,30,07,20,200,40,1", "$GPGSV,1,1,01,05,10,100,25,8"});
    EXPECT_EQ(InView(), (std::vector<std::string>{"G05/30/-", "G07/40/-"}))
        << "the first signal's group counts for a satellite in both";
    EXPECT_EQ(Sat().m_nInView, 2) << "a talker is counted by its first group";
}

using DecoderTest = ParserFixture;

TEST_F(DecoderTest, TheGpLayoutNeverTouchesTheTalkerGroups) {
    Parse("$GPGSV,1,1,01,05,10,100,30");
    Parse("$GAGSV,1,1,01,05,10,100,30");
    EXPECT_EQ(Sat().m_nGroups, 0);
    EXPECT_EQ(U8(Sat().m_strPrn[0]), "05");
}

} // namespace
