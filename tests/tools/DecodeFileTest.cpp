// fixora-decode on what a shell hands it besides plain files: named pipes, names that cannot
// be read next to pipes, and a reader that goes away. Every run is under `timeout`, so a hang
// fails the test (status 124) instead of stopping the suite; the limit measures nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const std::string kDecode = FIXORA_BINARY_DIR "/tools/fixora-decode";
const std::string kData = FIXORA_SOURCE_DIR "/tests/tools/data/";
const std::string kGuard = "timeout 20 ";

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

class DecodeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fixora-decode-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Fifo(const std::string& name) const {
        EXPECT_EQ(mkfifo(PathOf(name).c_str(), 0600), 0);
        return PathOf(name);
    }
    // Runs a shell command line; its exit status, or -1 when it did not end normally.
    static int Run(const std::string& command) {
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // fixora-decode with args, output and errors into the files "out" and "err".
    int Decode(const std::string& args) const {
        return Run(kGuard + Quoted(kDecode) + " " + args + " </dev/null >" + Quoted(PathOf("out")) +
                   " 2>" + Quoted(PathOf("err")));
    }

    // The test capture n times over, as the file name.
    std::string Repeated(const std::string& name, int n) const {
        std::ifstream capture(kData + "capture.nmea", std::ios::binary);
        std::stringstream one;
        one << capture.rdbuf();
        std::ofstream out(PathOf(name), std::ios::binary);
        for (int i = 0; i < n; ++i)
            out << one.str();
        return PathOf(name);
    }

    std::string m_dir;
};

} // namespace

TEST_F(DecodeFileTest, ANameThatCannotBeReadEndsTheRunBeforeAnyPipeIsOpened) {
    // The pipes have no writer: opening one would wait for ever.
    const struct {
        const char* legend;
        std::string bad;
    } cases[] = {
        {"a missing file", PathOf("missing.nmea")},
        {"a folder", m_dir},
        {"a file in a missing folder", PathOf("nowhere/capture.nmea")},
    };
    const std::string before = Fifo("before"), after = Fifo("after");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(Decode(Quoted(before) + " " + Quoted(c.bad) + " " + Quoted(after)), 2);
        EXPECT_EQ(Read("out"), "");
        const std::string err = Read("err");
        EXPECT_NE(err.find("cannot read " + c.bad + ":"), std::string::npos) << err;
        EXPECT_EQ(err.find("before"), std::string::npos) << err;
        EXPECT_EQ(err.find("after"), std::string::npos) << err;
    }
}

TEST_F(DecodeFileTest, PipesFilledInTurnByOneWriterAreReadInTurn) {
    // The writer fills the second pipe only once the first is done, as `cat a b` would read
    // them. The first holds more than a pipe takes at once, so a decoder that opened both
    // before reading would wait for ever.
    const std::string a = Repeated("a.nmea", 400), b = kData + "split-b.nmea";
    ASSERT_GT(std::filesystem::file_size(a), 65536u);
    const std::string first = Fifo("first"), second = Fifo("second");
    ASSERT_EQ(Run("cat " + Quoted(a) + " " + Quoted(b) + " | " + kGuard + Quoted(kDecode) +
                  " --each >" + Quoted(PathOf("whole"))),
              0);
    const std::string writer = "(" + kGuard + "cat " + Quoted(a) + " >" + Quoted(first) + "; " +
                               kGuard + "cat " + Quoted(b) + " >" + Quoted(second) + ") & ";
    EXPECT_EQ(Run(writer + kGuard + Quoted(kDecode) + " --each " + Quoted(first) + " " +
                  Quoted(second) + " >" + Quoted(PathOf("out"))),
              0);
    const std::string out = Read("out"), whole = Read("whole");
    EXPECT_FALSE(whole.empty());
    EXPECT_TRUE(out == whole) << out.size() << " bytes, not the " << whole.size()
                              << " bytes decoded from one stream";
}

TEST_F(DecodeFileTest, AReaderThatLeavesEarlyGivesStatusOneAndSaysWhy) {
    // Several MiB of output, far more than the output buffer, so writes go on after `head`
    // has left.
    const std::string big = Repeated("big.nmea", 2000);
    std::ofstream(PathOf("run.sh"))
        << kGuard << Quoted(kDecode) << " --each " << Quoted(big) << " 2>" << Quoted(PathOf("err"))
        << " | head -c10 >/dev/null\nexit ${PIPESTATUS[0]}\n";
    const int status = Run("bash " + Quoted(PathOf("run.sh")));
    EXPECT_EQ(status, 1) << "141 is the end by SIGPIPE";
    const std::string err = Read("err");
    EXPECT_NE(err.find("cannot write the output: Broken pipe"), std::string::npos) << err;
}

TEST_F(DecodeFileTest, HelpOrVersionThatCannotBeWrittenGivesStatusOneAndSaysWhy) {
    for (const char* option : {"--help", "--version"}) {
        for (const char* output : {">/dev/full", ">&-"}) {
            SCOPED_TRACE(std::string(option) + " " + output);
            EXPECT_EQ(Run(kGuard + Quoted(kDecode) + " " + option + " " + output + " 2>" +
                          Quoted(PathOf("err"))),
                      1);
            EXPECT_NE(Read("err").find("fixora-decode: cannot write the output: "),
                      std::string::npos)
                << Read("err");
        }
    }
}
