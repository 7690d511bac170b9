// fixora-decode as a program: the built binary on small captures.
#include "tools/cli/JsonValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kDecode = FIXORA_BINARY_DIR "/tools/fixora-decode";
const std::string kData = FIXORA_SOURCE_DIR "/tests/tools/data/";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DecodeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fixora-decode-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string TempFile(const std::string& name, const std::string& bytes) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs fixora-decode with args (already quoted as needed) and optional standard input.
    Outcome Decode(const std::string& args, const std::string* input = nullptr) {
        std::string in = input ? TempFile("stdin", *input) : "/dev/null";
        std::string command = "'" + kDecode + "' " + args + " <'" + in + "' >'" + m_dir +
                              "/out' 2>'" + m_dir + "/err'";
        int raw = std::system(command.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadAll(m_dir + "/out");
        run.err = ReadAll(m_dir + "/err");
        return run;
    }

    // Each output line as a JSON object; fails the test on anything invalid.
    static std::vector<JsonValue> Objects(const std::string& out) {
        std::vector<JsonValue> objects;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            JsonValue v;
            EXPECT_TRUE(JsonValue::Parse(line, v)) << line;
            EXPECT_EQ(v.type, JsonValue::Type::Object) << line;
            objects.push_back(v);
        }
        EXPECT_TRUE(out.empty() || out.back() == '\n');
        return objects;
    }

    std::string m_dir;
};

const std::vector<std::string> kStateKeys = {"latitude",
                                             "longitude",
                                             "altitude",
                                             "utc_time",
                                             "speed",
                                             "course",
                                             "date",
                                             "fix_mode",
                                             "pdop",
                                             "hdop",
                                             "vdop",
                                             "version",
                                             "satellites_in_view",
                                             "satellites_used",
                                             "used_prns",
                                             "satellite_fix_mode",
                                             "satellites"};

// What the default talkers say on a GP receiver's capture, once.
const std::string kChoseGp = "fixora-decode: talkers auto: GP, since the receiver sends $GPGGA: "
                             "only the GP talker's sentences are decoded\n";

TEST_F(DecodeToolTest, PrintsTheFinalStateAsOneObject) {
    Outcome run = Decode("'" + kData + "capture.nmea'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, kChoseGp);
    std::vector<JsonValue> objects = Objects(run.out);
    ASSERT_EQ(objects.size(), 1u);
    const JsonValue& s = objects[0];
    EXPECT_EQ(s.Keys(), kStateKeys);
    EXPECT_EQ(s["latitude"].string, "N48°07'2.28\"");
    EXPECT_EQ(s["longitude"].string, "E011°31'0.00\"");
    EXPECT_EQ(s["altitude"].string, "545.4M");
    EXPECT_EQ(s["utc_time"].string, "12:35:19");
    EXPECT_EQ(s["speed"].string, "18.52 km/h");
    EXPECT_EQ(s["course"].string, "084.4°");
    EXPECT_EQ(s["date"].string, "23/03/94");
    EXPECT_EQ(s["fix_mode"].string, "3D");
    EXPECT_EQ(s["pdop"].string, "2.5");
    EXPECT_EQ(s["hdop"].string, "1.3");
    EXPECT_EQ(s["vdop"].string, "2.1");
    EXPECT_EQ(s["version"].string, "QYM2.4.1_build7");
    EXPECT_EQ(s["satellites_in_view"].number, 10);
    EXPECT_EQ(s["satellites_used"].number, 3);
    ASSERT_EQ(s["used_prns"].items.size(), 3u);
    EXPECT_EQ(s["used_prns"].items[2].string, "22");
    EXPECT_EQ(s["satellite_fix_mode"].string, "3D");
    const std::vector<JsonValue>& sats = s["satellites"].items;
    ASSERT_EQ(sats.size(), 10u);
    EXPECT_EQ(sats[0].Keys(),
              (std::vector<std::string>{"prn", "elevation", "azimuth", "snr", "used"}));
    EXPECT_EQ(sats[0]["prn"].string, "03");
    EXPECT_EQ(sats[0]["elevation"].string, "03");
    EXPECT_EQ(sats[0]["azimuth"].string, "111");
    EXPECT_EQ(sats[0]["snr"].string, "38");
    EXPECT_TRUE(sats[0]["used"].boolean);
    EXPECT_EQ(sats[0]["used"].type, JsonValue::Type::Bool);
    EXPECT_EQ(sats[2]["snr"].string, "");
    EXPECT_FALSE(sats[1]["used"].boolean);
    EXPECT_EQ(sats[8]["prn"].string, "22");
    EXPECT_TRUE(sats[8]["used"].boolean);
}

TEST_F(DecodeToolTest, EmptyInputGivesTheInitialState) {
    std::string nothing;
    Outcome run = Decode("", &nothing);
    ASSERT_EQ(run.status, 0);
    std::vector<JsonValue> objects = Objects(run.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Keys(), kStateKeys);
    EXPECT_EQ(objects[0]["latitude"].string, "");
    EXPECT_EQ(objects[0]["satellite_fix_mode"].string, "N/A");
    EXPECT_EQ(objects[0]["satellites"].items.size(), 0u);
}

TEST_F(DecodeToolTest, EachPrintsOneObjectPerSentenceWithTheSentence) {
    const std::string capture = ReadAll(kData + "capture.nmea");
    // Standard input (no file, and "-") gives the same as the file.
    Outcome fromFile = Decode("--each '" + kData + "capture.nmea'");
    Outcome fromStdin = Decode("--each", &capture);
    Outcome fromDash = Decode("--each -", &capture);
    ASSERT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromStdin.out, fromFile.out);
    EXPECT_EQ(fromDash.out, fromFile.out);

    std::vector<JsonValue> objects = Objects(fromFile.out);
    ASSERT_EQ(objects.size(), 7u);
    std::vector<std::string> keys = {"sentence"};
    keys.insert(keys.end(), kStateKeys.begin(), kStateKeys.end());
    EXPECT_EQ(objects[0].Keys(), keys);
    EXPECT_EQ(objects[0]["sentence"].string, "$PFTXTQYM2.4.1_build7,0001*0F");
    EXPECT_EQ(objects[0]["version"].string, "QYM2.4.1_build7");
    EXPECT_EQ(objects[0]["latitude"].string, "");
    EXPECT_EQ(objects[1]["latitude"].string, "N48°07'2.28\"");
    // After the first GSV of three, all ten in view are listed; slots 4 on are not yet filled.
    ASSERT_EQ(objects[4]["satellites"].items.size(), 10u);
    EXPECT_EQ(objects[4]["satellites"].items[3]["prn"].string, "13");
    EXPECT_EQ(objects[4]["satellites"].items[4]["prn"].string, "");
    ASSERT_EQ(objects[6]["satellites"].items.size(), 10u);
    EXPECT_EQ(objects[6]["satellites"].items[9]["prn"].string, "24");

    // The final state is the last line's, without the sentence.
    Outcome final = Decode("'" + kData + "capture.nmea'");
    JsonValue last = objects.back();
    last.members.erase(last.members.begin());
    std::vector<JsonValue> state = Objects(final.out);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(last["satellites"].items.size(), state[0]["satellites"].items.size());
    EXPECT_EQ(last["latitude"].string, state[0]["latitude"].string);
}

// The final state is the state after the last sentence, however the sentences that led to it
// were taken: fixes lost and found again, a GGA or RMC that is not the last sentence, every
// capture and seed, every talkers setting, and under auto the talkers chosen anew.
TEST_F(DecodeToolTest, TheFinalStateIsTheLastSentencesStateByteForByte) {
    std::vector<std::string> files = {
        TempFile("fix-lost.nmea",
                 "$GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                 "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n"
                 "$GPGGA,2,,,,,0,00,,,M,,M,,\r\n$GPGSA,A,1,,,,,,,,,,,,,,,\r\n"
                 "$GPRMC,123520,V,,,,,,,230394,,\r\n$GPVTG,,T,,M,,N,,K\r\n"),
        // Under auto: GP, every talker, GP again and every talker again.
        TempFile("talkers-switch.nmea",
                 "$GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"
                 "$GPRMC,1,A,4807.038,N,01131.000,E,022.4,084.4,230394,,\r\n"
                 "$GPGSV,1,1,01,03,03,111,40\r\n"
                 "$GNGGA,2,5000.000,N,00800.000,E,1,08,0.9,100.0,M,1.0,M,,\r\n"
                 "$GNRMC,2,A,5000.000,N,00800.000,E,010.0,090.0,240394,,\r\n"
                 "$GLGSV,1,1,01,70,10,20,30\r\n"
                 "$GPGGA,3,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"
                 "$GPRMC,3,V,,,,,,,250394,,\r\n"
                 "$GNGGA,4,5000.000,N,00800.000,E,1,08,0.9,100.0,M,1.0,M,,\r\n"
                 "$GNRMC,4,A,5000.000,N,00800.000,E,010.0,090.0,260394,,\r\n")};
    for (const char* dir : {"/tests/tools/data", "/fuzz/corpus/pipeline"}) {
        for (const auto& name : {"capture.nmea", "multi-gnss.nmea", "devdata.nmea", "epoch.nmea",
                                 "nofix.nmea", "noise-lf-split.nmea"}) {
            const std::string path = std::string(FIXORA_SOURCE_DIR) + dir + "/" + name;
            if (access(path.c_str(), R_OK) == 0)
                files.push_back(path);
        }
    }
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        for (const char* talkers : {"GP", "any", "auto"}) {
            const std::string args = std::string("--talkers ") + talkers + " '" + file + "'";
            const std::string each = Decode("--each " + args).out;
            const std::string final = Decode(args).out;
            ASSERT_FALSE(each.empty()) << file;
            const std::string lastLine = each.substr(each.rfind('\n', each.size() - 2) + 1);
            const std::string state = "\"latitude\":";
            ASSERT_NE(final.find(state), std::string::npos) << file;
            EXPECT_EQ(final.substr(final.find(state)), lastLine.substr(lastLine.find(state)))
                << file << " with --talkers " << talkers;
        }
    }
}

TEST_F(DecodeToolTest, FilesAreOneContinuousStream) {
    const std::string joined = ReadAll(kData + "split-a.nmea") + ReadAll(kData + "split-b.nmea");
    Outcome split = Decode("--each '" + kData + "split-a.nmea' '" + kData + "split-b.nmea'");
    Outcome whole = Decode("--each", &joined);
    ASSERT_EQ(split.status, 0);
    EXPECT_EQ(split.out, whole.out);
    std::vector<JsonValue> objects = Objects(split.out);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[1]["sentence"].string.substr(0, 7), "$GPGGA,");
    EXPECT_EQ(objects[1]["latitude"].string, "S33°51'59.99\"");
    EXPECT_EQ(objects[1]["longitude"].string, "W151°12'0.03\"");
    EXPECT_EQ(objects[2]["speed"].string, "0 km/h");

    // A named pipe among the files is read once, from the writer that is there: checking it
    // must not consume that writer.
    const std::string fifo = m_dir + "/live";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "(cat '" + kData + "split-b.nmea' >'" + fifo +
                                "' &); timeout 20 '" + kDecode + "' --each '" + kData +
                                "split-a.nmea' '" + fifo + "' >'" + m_dir + "/piped'";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_EQ(ReadAll(m_dir + "/piped"), whole.out);
}

TEST_F(DecodeToolTest, AnUnreadableFileStopsEverythingBeforeAnyOutput) {
    const std::string missing = m_dir + "/no-such-capture.nmea";
    Outcome run = Decode("'" + kData + "capture.nmea' '" + missing + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;

    Outcome directory = Decode("'" + m_dir + "'");
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.out, "");
    EXPECT_NE(directory.err.find(m_dir), std::string::npos) << directory.err;

    Outcome option = Decode("--every");
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.out, "");
    EXPECT_NE(option.err.find("--every"), std::string::npos);
}

TEST_F(DecodeToolTest, BinaryNoiseStillGivesValidJson) {
    // Random bytes, rich in the bytes that matter, around sentences that carry control and
    // high bytes, quotes and backslashes into the texts.
    std::mt19937 rng(5);
    std::string noise;
    const std::string special = "$$,,,**\r\r\n\"\\\x01\x7f\xb0\xff";
    for (int i = 0; i < 200000; ++i)
        noise += rng() % 3 ? static_cast<char>(rng() % 256) : special[rng() % special.size()];
    noise += "\r$GPGGA,1,4807.0380,\"\\\t,01131.0000,\v,1,,,\\\"\f,\t\r";
    noise += "$GPGSV,1,1,03,\"\t,\\,\x0b,\f\r$GPGSA,A,3,\"\r";
    Outcome each = Decode("--each", &noise);
    ASSERT_EQ(each.status, 0);
    std::vector<JsonValue> objects = Objects(each.out);
    ASSERT_GT(objects.size(), 100u);
    const JsonValue& gga = objects[objects.size() - 3];
    EXPECT_EQ(gga["latitude"].string, "\"\\\t48°07'2.28\"");
    EXPECT_EQ(gga["altitude"].string, "\\\"\f\t");
    EXPECT_EQ(objects[objects.size() - 2]["satellites"].items[0]["prn"].string, "\"\t");

    Outcome final = Decode("", &noise);
    ASSERT_EQ(final.status, 0);
    EXPECT_EQ(Objects(final.out).size(), 1u);
}

TEST_F(DecodeToolTest, TellsWhenTheInputEndsInsideALine) {
    std::string input = "$GPRMC,010203,A,,,,,1.0,,\r\n$GPGGA,12";
    Outcome run = Decode("", &input);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("carriage return"), std::string::npos) << run.err;
    std::vector<JsonValue> objects = Objects(run.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["utc_time"].string, "01:02:03");

    // Line feeds alone end no line: nothing is decoded, and the note says why.
    std::string lineFeedsOnly = "$GPRMC,010203,A,,,,,1.0,,\n$GPGGA,1\n";
    Outcome lf = Decode("", &lineFeedsOnly);
    EXPECT_EQ(lf.status, 0);
    EXPECT_NE(lf.err.find("no carriage return"), std::string::npos) << lf.err;
    objects = Objects(lf.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["utc_time"].string, "");
}

// With --talkers GP, and on a GP receiver's capture without --talkers too, the output is what
// the GP-only decoder always printed, byte for byte: the expected files were written by it.
TEST_F(DecodeToolTest, UnderGpTheOutputIsTheGpDecodersByteForByte) {
    const struct {
        const char* capture;
        const char* expected;
        std::vector<const char*> options;
    } cases[] = {
        // The last --talkers counts; a value may follow '=', in any letter case.
        {"capture.nmea",
         "capture.each.json",
         {"", "--talkers auto ", "--talkers GP ", "--talkers=gp ", "--talkers any --talkers GP "}},
        {"multi-gnss.nmea", "multi-gnss.gp.each.json", {"--talkers GP ", "--talkers=Gp "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        const std::string expected = ReadAll(kData + c.expected);
        ASSERT_FALSE(expected.empty());
        for (const char* option : c.options) {
            Outcome run = Decode(std::string(option) + "--each '" + kData + c.capture + "'");
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, expected) << option;
        }
    }
}

// Every recorded capture of a GP receiver decodes under the default talkers exactly as under
// GP, with checksums verified or not.
TEST_F(DecodeToolTest, EveryGpCaptureDecodesUnderTheDefaultAsUnderGp) {
    int captures = 0;
    for (const char* folder : {"/tests/tools/data", "/fuzz/corpus/pipeline"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(FIXORA_SOURCE_DIR + std::string(folder))) {
            const std::string path = entry.path().string();
            if (entry.path().extension() != ".nmea" || path.find("multi-gnss") != std::string::npos)
                continue;
            SCOPED_TRACE(path);
            ++captures;
            for (const char* checksums : {"", "--checksums ignore "}) {
                Outcome gp = Decode(std::string(checksums) + "--talkers GP --each '" + path + "'");
                Outcome chosen = Decode(std::string(checksums) + "--each '" + path + "'");
                EXPECT_EQ(chosen.status, 0);
                EXPECT_EQ(chosen.out, gp.out) << checksums;
            }
        }
    }
    EXPECT_GE(captures, 8);
}

// A GN receiver under the default: GP's rule until its GGA and RMC have shown its talkers
// (the first epoch's GGA goes by GP's rule), then every talker's, said once. Under an explicit
// GP its fix is left undecoded, and that is said once, naming the way out.
TEST_F(DecodeToolTest, TheDefaultTalkersFollowAGnReceiver) {
    const std::string capture = "'" + kData + "multi-gnss.nmea' ";
    Outcome any = Decode("--talkers any " + capture + capture);
    Outcome chosen = Decode(capture + capture);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, any.out) << "from the second epoch on, as under any";
    EXPECT_EQ(chosen.err, "fixora-decode: talkers auto: any, since GGA and RMC come from other "
                          "talkers than GP ($GNRMC): every talker's sentences are decoded\n");
    EXPECT_EQ(any.err, "");

    Outcome gp = Decode("--talkers GP " + capture + capture);
    EXPECT_EQ(gp.err, "fixora-decode: talkers GP: $GNGGA reports a fix but is not decoded, nor "
                      "anything else not from the GP talker; --talkers any (or auto) decodes "
                      "every talker\n");
    std::vector<JsonValue> objects = Objects(gp.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["latitude"].string, "");

    // Nothing that chooses: GP's rule, and said so at the end.
    const std::string satellitesOnly = "$GLGSV,1,1,01,66,07,183,19*51\r";
    Outcome none = Decode("", &satellitesOnly);
    EXPECT_NE(none.err.find("no GGA or RMC"), std::string::npos) << none.err;
}

TEST_F(DecodeToolTest, TalkersAnyListsEverySatelliteInViewWithItsConstellation) {
    Outcome run = Decode("--talkers any '" + kData + "multi-gnss.nmea'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<JsonValue> objects = Objects(run.out);
    ASSERT_EQ(objects.size(), 1u);
    const JsonValue& s = objects[0];
    EXPECT_EQ(s.Keys(), kStateKeys);
    EXPECT_EQ(s["latitude"].string, "N48°07'2.28\"") << "from $GNGGA";
    EXPECT_EQ(s["utc_time"].string, "10:15:30") << "from $GNRMC";
    EXPECT_EQ(s["fix_mode"].string, "3D");
    EXPECT_EQ(s["satellites_in_view"].number, 30);
    EXPECT_EQ(s["satellites_used"].number, 21);
    ASSERT_EQ(s["used_prns"].items.size(), 21u);
    EXPECT_EQ(s["used_prns"].items[0].string, "G02");
    EXPECT_EQ(s["used_prns"].items[20].string, "C33");
    const std::vector<JsonValue>& sats = s["satellites"].items;
    ASSERT_EQ(sats.size(), 30u) << "every satellite, not only twelve";
    EXPECT_EQ(sats[0].Keys(), (std::vector<std::string>{"prn", "elevation", "azimuth", "snr",
                                                        "used", "constellation"}));
    std::map<std::string, int> perConstellation;
    int used = 0;
    for (const JsonValue& sat : sats) {
        ++perConstellation[sat["constellation"].string];
        used += sat["used"].boolean;
    }
    EXPECT_EQ(perConstellation, (std::map<std::string, int>{
                                    {"GPS", 9}, {"GLONASS", 7}, {"Galileo", 7}, {"BeiDou", 7}}));
    EXPECT_EQ(used, 21);
    // GLONASS keeps its NMEA number as received; Galileo 05 and GPS 05 are two satellites.
    EXPECT_EQ(sats[9]["prn"].string, "66");
    EXPECT_EQ(sats[9]["constellation"].string, "GLONASS");
    EXPECT_EQ(sats[1]["prn"].string, "05");
    EXPECT_EQ(sats[17]["prn"].string, "05");
    EXPECT_EQ(sats[17]["constellation"].string, "Galileo");

    const struct {
        const char* option;
        const char* message;
    } refused[] = {
        {"--talkers GN", "fixora-decode: --talkers wants auto, GP or any, not \"GN\"\n"},
        {"--talkers=", "fixora-decode: --talkers wants auto, GP or any, not \"\"\n"},
        {"--checksums no", "fixora-decode: --checksums wants verify or ignore, not \"no\"\n"},
    };
    for (const auto& r : refused) {
        Outcome bad = Decode(r.option);
        EXPECT_EQ(bad.status, 2) << r.option;
        EXPECT_EQ(bad.err.rfind(r.message, 0), 0u) << bad.err;
    }
}

// --values reads through the same gate as the texts: a wrong checksum gives no number, unless
// checksums are ignored.
TEST_F(DecodeToolTest, ValuesComeOnlyFromSentencesThatPassTheGate) {
    const std::string damaged =
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n";
    Outcome verified = Decode("--values", &damaged);
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(verified.out, "");
    Outcome ignored = Decode("--values --checksums ignore", &damaged);
    EXPECT_EQ(ignored.status, 0) << ignored.err;
    EXPECT_NE(ignored.out.find("\"lat\":48.1173,"), std::string::npos) << ignored.out;
    for (const char* option : {"--format csv", "--values --each", "--values --format xml"}) {
        Outcome bad = Decode(option);
        EXPECT_EQ(bad.status, 2) << option;
    }
}

// --gpx: the fixes as a GPX 1.1 track that the schema (kept beside the captures) accepts, a new
// segment after a stretch without a fix, and never a file lost on the way.
TEST_F(DecodeToolTest, GpxTracksAreValidAndNeverLoseTheFileThatWasThere) {
    const std::string schema = kData + "gpx-1.1.xsd";
    const std::string gpx = m_dir + "/track.gpx";
    const std::string noFix = "$GPGGA,123520,,,,,0,00,,,M,,M,,*61\r\n";
    std::string stream = ReadAll(kData + "capture.nmea") + noFix +
                         "$GPGGA,123521,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C\r\n";
    Outcome run = Decode("--gpx '" + gpx + "'", &stream);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string track = ReadAll(gpx);
    // Three lines of heading, two segments of one point each, two closing lines.
    EXPECT_EQ(std::count(track.begin(), track.end(), '\n'), 11) << track;
    size_t segments = 0;
    for (size_t at = 0; (at = track.find("<trkseg>", at)) != std::string::npos; ++at)
        ++segments;
    EXPECT_EQ(segments, 2u) << track;
    EXPECT_NE(track.find("<trkpt lat=\"48.1173\" lon=\"11.516666667\"><ele>545.4</ele>"),
              std::string::npos)
        << track;
    if (std::system("command -v xmllint >/dev/null") != 0) {
        ADD_FAILURE() << "xmllint is missing (Debian's libxml2-utils): the track is not checked";
    } else {
        const std::string check = "xmllint --noout --schema '" + schema + "' '" + gpx + "' 2>&1";
        EXPECT_EQ(std::system((check + " >/dev/null").c_str()), 0) << check;
    }

    // The output named as an input, a folder that does not exist, and a disk that fills up:
    // each a clear failure, and what was there stays.
    std::ofstream(gpx) << "the track before";
    EXPECT_EQ(Decode("--gpx '" + gpx + "' '" + gpx + "'").status, 2);
    EXPECT_EQ(Decode("--gpx '" + m_dir + "/none/track.gpx' '" + kData + "capture.nmea'").status, 2);
    // A day of fixes, one a second: a track far larger than the 64 KiB the disk has room for.
    std::string large;
    for (int s = 0; s < 86400; s += 1) {
        char gga[96];
        std::snprintf(gga, sizeof gga,
                      "$GPGGA,%02d%02d%02d,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,", s / 3600,
                      s / 60 % 60, s % 60);
        large += gga + std::string("\r\n");
    }
    const std::string input = TempFile("large.nmea", large);
    const std::string full = "ulimit -f 64; '" + kDecode + "' --gpx '" + gpx + "' '" + input +
                             "' >/dev/null 2>'" + m_dir + "/err'";
    const int raw = std::system(("bash -c \"" + full + "\"").c_str());
    EXPECT_NE(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
    EXPECT_EQ(ReadAll(gpx), "the track before");
    EXPECT_NE(ReadAll(m_dir + "/err").find("left as it was"), std::string::npos)
        << ReadAll(m_dir + "/err");
}

TEST_F(DecodeToolTest, LfTakesALineFeedAloneAsALineEnd) {
    std::string crlf = ReadAll(kData + "capture.nmea");
    std::string lf, mixed;
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] != '\r')
            lf += crlf[i];
        if (crlf[i] != '\r' || i % 3 != 0)
            mixed += crlf[i];
    }
    Outcome expected = Decode("--each", &crlf);
    ASSERT_EQ(expected.status, 0);
    for (const std::string* input : {&lf, &mixed, &crlf}) {
        Outcome run = Decode("--lf --each", input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.err, kChoseGp);
    }
    // Split anywhere, across files too, it is the same stream.
    const std::string a = TempFile("a", lf.substr(0, lf.find('\n') + 1));
    const std::string b = TempFile("b", lf.substr(lf.find('\n') + 1));
    EXPECT_EQ(Decode("--lf --each '" + a + "' '" + b + "'").out, expected.out);

    // What follows the last line end is still named as not decoded.
    const std::string unfinished = lf + "$GPGGA,12";
    Outcome tail = Decode("--lf", &unfinished);
    EXPECT_NE(tail.err.find("9 byte(s) after the last line end"), std::string::npos) << tail.err;

    // Without --lf nothing is decoded, and the note names the option.
    Outcome plain = Decode("", &lf);
    EXPECT_NE(plain.err.find("--lf takes a line feed as a line end too"), std::string::npos)
        << plain.err;
}

} // namespace
