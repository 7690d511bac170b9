// The decoders behind a stream's gate, as the window and fixora-decode run them: damaged
// sentences not decoded, impossible positions unknown, and the talkers chosen from the stream.
#include "nmea/ParserFixture.h"
#include "support/CaseName.h"

#include "nmea/SentenceGate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sentence with its checksum put right: the cases below damage what they name only.
std::string Sound(const std::string& body) {
    // XOR of all characters after the '$'. A body must not be empty: substr(1) would throw.
    unsigned sum = 0;
    for (const char c : body.substr(1))
        sum ^= static_cast<unsigned char>(c);
    // Room for '*', two hexadecimal digits and the closing NUL. The cast to unsigned char above
    // keeps the sum within FF, so two digits are enough.
    char tail[4];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return body + tail;
}

// Every text the decoders write, to see that nothing changed (or that everything is alike).
std::vector<std::string> Everything(const InformationTexts& info, const SatelliteTable& sat) {
    // The order is fixed, so two results can be compared with == whichever targets they come from.
    std::vector<std::string> all;
    for (const CString* text :
         {&info.m_strLatitude, &info.m_strLongitude, &info.m_strAltitude, &info.m_strUtcTime,
          &info.m_strSpeed, &info.m_strCourse, &info.m_strDate, &info.m_strFixMode, &info.m_strPdop,
          &info.m_strHdop, &info.m_strVdop, &info.m_strVersion, &sat.m_strFixMode})
        all.push_back(text->ToUtf8());
    for (int k = 0; k < SatelliteTable::kSlots; ++k) {
        all.push_back(sat.m_strPrn[k].ToUtf8() + "/" + sat.m_strElevation[k].ToUtf8() + "/" +
                      sat.m_strAzimuth[k].ToUtf8() + "/" + sat.m_strSnr[k].ToUtf8() + "/" +
                      std::to_string(sat.m_bUsed[k]) + "/" + sat.m_strUsedPrn[k].ToUtf8());
    }
    // The layout flag is part of the state: a switch between the GP and the any-talker table shows
    // even when all texts are equal.
    all.push_back(std::to_string(sat.m_nInView) + " in view, " + std::to_string(sat.m_nUsed) +
                  " used, " + (sat.m_bAllTalkers ? "any" : "GP"));
    return all;
}

// Targets of their own, to decode the same sentences another way beside the fixture's.
struct PlainTargets {
    // A null gate decodes with no checks at all. The layout is set in both the targets and the
    // table, so that they agree from the first sentence. The targets point into this object, so a
    // copy would go on writing to the original.
    explicit PlainTargets(SentenceGate* gate, bool allTalkers = false) {
        targets.information = &info;
        targets.satellites = &table;
        targets.fixListener = &listener;
        targets.gate = gate;
        targets.allTalkers = allTalkers;
        table.m_bAllTalkers = allTalkers;
    }
    void Decode(const std::string& sentence) { SentenceDecoder::Decode(sentence.c_str(), targets); }
    InformationTexts info;
    SatelliteTable table;
    CountingFixListener listener;
    NmeaTargets targets;
};

class Gated : public ParserFixture {
protected:
    // The gate keeps its defaults here: the talkers are chosen automatically and checksums are
    // verified. Tests that need another setting call Reset first.
    Gated() { m_targets.gate = &m_gate; }
    void ParseAll(const std::vector<std::string>& sentences) {
        for (const std::string& s : sentences)
            Parse(s.c_str());
    }
    std::vector<std::string> State() { return Everything(Info(), Sat()); }
    SentenceGate m_gate;
};

// These four must stay above the tables that copy them, since globals of one source file are
// initialized in the order they are defined. The sum here comes out as 47, which the damaged GGAs
// below keep although a digit has changed.
const std::string kGga = Sound("$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kRmc = Sound("$GPRMC,123519,A,4807.038,N,01131.000,E,10.0,084.4,230394,003.1,W");
const std::string kGsa = Sound("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
const std::string kGsv = Sound("$GPGSV,1,1,02,04,15,270,38,05,40,100,44");

// The sound sentence fills the texts first, so that decoding the damaged one would visibly replace
// something.
struct DamageCase {
    const char* legend;
    std::string sound;   // decoded first
    std::string damaged; // then this, which must change nothing
};
// GoogleTest finds this overload by the argument's type and so names a failing case by its legend
// instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The damaged sentence of each case would change the state if it were decoded.
const DamageCase kDamaged[] = {
    {"a GGA whose position was hit", kGga,
     "$GPGGA,123519,4817.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
    {"a GGA that lost its fix on the way", kGga,
     "$GPGGA,123519,4807.0380,N,01131.0000,E,0,08,0.9,545.4,M,46.9,M,,*47"},
    {"an RMC whose speed was hit", kRmc,
     "$GPRMC,123519,A,4807.038,N,01131.000,E,90.0,084.4,230394,003.1,W*5F"},
    {"a GSA with a digit of its sum lost", kGsa, "$GPGSA,A,2,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*3"},
    {"a GSV whose sum is no hexadecimal", kGsv, "$GPGSV,1,1,02,04,15,270,38,06,40,100,44*7Z"},
    {"a version text with a byte after its sum", Sound("$PFTXTQYM1.0"), "$PFTXTQYM2.0*00 "},
};

// WithParamInterface only adds GetParam; TestWithParam would bring in a second Test base beside
// the fixture's.
class DamagedSentence : public Gated, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSentence, ChangesNothingAndIsDecodedWhenChecksumsAreIgnored) {
    const DamageCase& c = GetParam();
    Parse(c.sound.c_str());
    const std::vector<std::string> before = State();
    // Kept apart from the state, since Everything does not cover the listener.
    const int fixes = m_listener.fixes;
    EXPECT_EQ(Parse(c.damaged.c_str()), SentenceDecoder::Refresh::None);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(m_listener.fixes, fixes) << "a damaged fix is no fix";
    // Exactly one: the sound sentence before it must not be counted.
    EXPECT_EQ(m_gate.WrongChecksums(), 1);

    // False turns the checksum test off. The same sentence must now change the state, which proves
    // that the first half passed because of the gate and not because the sentence had nothing to
    // change.
    m_gate.Reset(Talkers::Auto, false);
    EXPECT_NE(Parse(c.damaged.c_str()), SentenceDecoder::Refresh::None);
    EXPECT_NE(State(), before) << "decoded as it stands, as the first receivers' tools did";
}
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSentence, ::testing::ValuesIn(kDamaged),
                         LegendName<DamageCase>);

// Covers a missing sum, right sums and one in lower case: in "$GPRMC,X*3f" the letters GPRMC give
// 4B, the comma makes it 67 and the X makes it 3F.
TEST_F(Gated, ASentenceWithoutAChecksumOrWithARightOneIsDecodedAsBefore) {
    for (const std::string& s :
         {kGga.substr(0, kGga.find('*')), kGga, Sound("$GPRMC,010203,A,,,,,1.0,,") + "",
          std::string("$GPRMC,X*3f")}) {
        SCOPED_TRACE(s);
        // Emptied for each sentence, or the texts left by the one before would satisfy the check
        // below.
        Info().m_strUtcTime.Empty();
        Info().m_strLatitude.Empty();
        EXPECT_EQ(Parse(s.c_str()), SentenceDecoder::Refresh::Information);
        // One of the two is enough, as the short RMCs carry no position.
        EXPECT_FALSE(Info().m_strUtcTime.IsEmpty() && Info().m_strLatitude.IsEmpty());
    }
    EXPECT_EQ(m_gate.WrongChecksums(), 0);
}

// Both fields are written as in the sentence, degrees followed by two digits of minutes:
// "4807.0380" is 48 degrees 7.0380 minutes.
struct PositionCase {
    const char* legend;
    const char* latitude;
    const char* longitude;
    bool canBeTrue;
};
void PrintTo(const PositionCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

// The limits themselves are allowed: 9000.0000 and 18000.0000 pass, while 18000.0001, a
// ten-thousandth of a minute more, does not. Minutes must stay below 60, so 4860.0000 is refused
// although 49 degrees would be a valid latitude.
const PositionCase kPositions[] = {
    {"a position", "4807.0380", "01131.0000", true},
    {"three decimals", "4807.038", "01131.000", true},
    {"more than four decimals", "4807.03809", "01131.00009", true},
    {"no decimals", "4807", "01131.", true},
    {"the poles and the date line", "9000.0000", "18000.0000", true},
    {"latitude beyond 90 degrees", "9999.9999", "01131.0000", false},
    {"longitude beyond 180 degrees", "4807.0380", "18000.0001", false},
    {"minutes of 60", "4860.0000", "01131.0000", false},
    {"a sign", "-3723.2692", "01131.0000", false},
    {"an exponent", "4807.0380", "3723.2692e5", false},
    {"an empty latitude", "", "01131.0000", false},
};

// A fixed GGA: a position that can be true gives today's texts exactly (the same as without a
// gate); one that cannot gives the texts of no fix, and is no fix for the start test; in
// either talkers' decoder.
class FixedGgaPosition : public Gated, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(FixedGgaPosition, IsShownAsReceivedOrAsNone) {
    const PositionCase& c = GetParam();
    for (const char* talker : {"GP", "GN"}) {
        SCOPED_TRACE(talker);
        // The talkers are set outright, since under Auto a single GN sentence could come before
        // the choice and go by GP's rule.
        m_gate.Reset(talker[1] == 'P' ? Talkers::Gp : Talkers::Any, true);
        const std::string gga = Sound(std::string("$") + talker + "GGA,123519," + c.latitude +
                                      ",N," + c.longitude + ",E,1,08,0.9,545.4,M,46.9,M,,");
        // Taken anew in each round, because the listener counts on through both talkers.
        const int fixes = m_listener.fixes;
        Parse(gga.c_str());
        // The reference: the same sentence decoded without a gate, in the layout that belongs to
        // the talker.
        PlainTargets ungated(nullptr, talker[1] == 'N');
        ungated.Decode(gga);
        if (c.canBeTrue) {
            EXPECT_EQ(U8(Info().m_strLatitude), U8(ungated.info.m_strLatitude));
            EXPECT_EQ(U8(Info().m_strLongitude), U8(ungated.info.m_strLongitude));
            EXPECT_EQ(U8(Info().m_strAltitude), "545.4M");
            EXPECT_EQ(m_listener.fixes, fixes + 1);
        } else {
            // The hemisphere letters of the sentence stay; only the numbers are replaced by zeros.
            EXPECT_EQ(U8(Info().m_strLatitude), "N000°00'00.00\"");
            EXPECT_EQ(U8(Info().m_strLongitude), "E000°00'00.00\"");
            EXPECT_EQ(U8(Info().m_strAltitude), "0M");
            EXPECT_EQ(m_listener.fixes, fixes);
            // Fields taken as they stand, when nothing is verified.
            m_gate.Reset(m_gate.Setting(), false);
            Parse(gga.c_str());
            EXPECT_EQ(U8(Info().m_strLatitude), U8(ungated.info.m_strLatitude));
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, FixedGgaPosition, ::testing::ValuesIn(kPositions),
                         LegendName<PositionCase>);

// One GN epoch, as a multi-GNSS receiver sends it.
const std::vector<std::string> kGnEpoch = {
    Sound("$GNGGA,101530.00,4807.0380,N,01131.0000,E,1,24,0.7,545.4,M,47.0,M,,"),
    Sound("$GNRMC,101530.00,A,4807.0380,N,01131.0000,E,0.5,84.4,241226,,,A"),
    Sound("$GNGSA,A,3,02,05,,,,,,,,,,,1.2,0.7,1.0,1"),
    Sound("$GPGSV,1,1,03,02,26,085,30,05,74,347,29,07,30,196,41,1"),
    Sound("$GLGSV,1,1,01,66,07,183,19,1"),
};
// One GP epoch, as the first receivers send it.
const std::vector<std::string> kGpEpoch = {kGga, kRmc, kGsa, kGsv, Sound("$PFTXTQYM2.4.1")};

// Runs the same two epochs through Auto and through a gate fixed to GP. Texts, table and fix count
// must agree, so choosing automatically costs a GP receiver nothing, not even in its first epoch.
TEST_F(Gated, AutoOnAGpReceiverIsGpInEveryText) {
    ParseAll(kGpEpoch);
    ParseAll(kGpEpoch);
    SentenceGate gpGate(Talkers::Gp);
    PlainTargets gp(&gpGate);
    for (int epoch = 0; epoch < 2; ++epoch) {
        for (const std::string& s : kGpEpoch)
            gp.Decode(s);
    }
    EXPECT_EQ(State(), Everything(gp.info, gp.table));
    EXPECT_EQ(m_listener.fixes, gp.listener.fixes);
    EXPECT_EQ(m_gate.TakeNotice(),
              "talkers auto: GP, since the receiver sends $GPGGA: only the GP talker's sentences "
              "are decoded");
    // Taking the notice also clears it, and the second epoch has not raised another.
    EXPECT_FALSE(m_gate.HasNotice()) << "said once";
    EXPECT_FALSE(gpGate.HasNotice()) << "nothing to say under GP on a GP receiver";
}

TEST_F(Gated, AutoOnAGnReceiverTakesEveryTalkerFromItsFirstEpoch) {
    ParseAll(kGnEpoch);
    // The epoch's GGA came before the choice and went by GP's rule; its RMC made the choice
    // and was decoded under it, and the satellites after it filled the any-talker table.
    EXPECT_EQ(U8(Info().m_strLatitude), "");
    // 0.5 knots times 1.852 is 0.926 km/h, rounded to two decimals.
    EXPECT_EQ(U8(Info().m_strSpeed), "0.93 km/h");
    EXPECT_TRUE(Sat().m_bAllTalkers);
    // Three from the GPS group and one from the GLONASS group, added up across talkers.
    EXPECT_EQ(Sat().m_nInView, 4);
    // Satellites 02 and 05 of the epoch's GSA.
    EXPECT_EQ(Sat().m_nUsed, 2);
    // The only GGA was passed over, and the decoded RMC does not count as a fix although its
    // status is A.
    EXPECT_EQ(m_listener.fixes, 0);
    EXPECT_EQ(m_gate.TakeNotice(),
              "talkers auto: any, since GGA and RMC come from other talkers than GP ($GNRMC): "
              "every talker's sentences are decoded");

    ParseAll(kGnEpoch);
    // The choice now stands before the GGA arrives: 4807.0380 is 48 degrees 7 minutes, and 0.0380
    // minutes times 60 is 2.28 seconds.
    EXPECT_EQ(U8(Info().m_strLatitude), "N48°07'2.28\"");
    EXPECT_EQ(m_listener.fixes, 1);
    EXPECT_FALSE(m_gate.HasNotice());
}

// Goes from GP to GN and back with one gate and one table, so each switch has to clear what the
// other layout left.
TEST_F(Gated, TheTableStartsAfreshInTheOtherLayoutWhenTheReceiverChangesTalkers) {
    ParseAll(kGpEpoch);
    EXPECT_FALSE(Sat().m_bAllTalkers);
    EXPECT_EQ(Sat().m_nInView, 2);
    ParseAll(kGnEpoch);
    EXPECT_TRUE(Sat().m_bAllTalkers);
    EXPECT_EQ(Sat().m_nInView, 4) << "the GP table's satellites are not among them";
    // Taken here, so that the notice read after the switch back is the later one.
    EXPECT_NE(m_gate.TakeNotice().find("auto: any"), std::string::npos);
    ParseAll(kGpEpoch);
    EXPECT_FALSE(Sat().m_bAllTalkers);
    // The count is that of the GP group again, with nothing left of the four from the GN epoch.
    EXPECT_EQ(Sat().m_nInView, 2);
    EXPECT_EQ(U8(Sat().m_strPrn[0]), "04");
    EXPECT_NE(m_gate.TakeNotice().find("auto: GP"), std::string::npos);

    // Damaged sentences choose nothing.
    m_gate.Reset(Talkers::Auto, true);
    // Copied by value, since the shared epoch must stay sound for the other tests.
    for (std::string s : kGnEpoch) {
        // Changes the last digit of the checksum: a '0' becomes '1' and any other digit becomes
        // '0', so the sum is wrong in every case.
        s.back() = s.back() == '0' ? '1' : '0';
        Parse(s.c_str());
    }
    // The Reset above dropped the earlier choice, and only sound sentences could have made a new
    // one.
    EXPECT_FALSE(m_gate.Chosen());
}

TEST_F(Gated, UnderGpAnotherTalkersFixIsSaidOnceNamingTheWayOut) {
    m_gate.Reset(Talkers::Gp, true);
    // Without a fix there is nothing to miss.
    Parse(Sound("$GNGGA,101530.00,,,,,0,00,,,M,,M,,").c_str());
    // Quality 0 in the GGA and status V in the RMC both mean no fix, so neither may raise the
    // notice.
    Parse(Sound("$GNRMC,101530.00,V,,,,,,,241226,,,N").c_str());
    EXPECT_FALSE(m_gate.HasNotice());
    ParseAll(kGnEpoch);
    // Names the GGA, the first sentence of the epoch with a fix; the RMC after it, also with a
    // fix, adds nothing.
    EXPECT_EQ(m_gate.TakeNotice(),
              "talkers GP: $GNGGA reports a fix but is not decoded, nor anything else not from the "
              "GP talker; --talkers any (or auto) decodes every talker");
    ParseAll(kGnEpoch);
    // Still quiet although the first notice has been taken and the same fix came again.
    EXPECT_FALSE(m_gate.HasNotice());
    EXPECT_EQ(U8(Info().m_strLatitude), "");
    // The notice only informs: the setting stays GP and so does the table's layout.
    EXPECT_FALSE(Sat().m_bAllTalkers);
}

} // namespace
