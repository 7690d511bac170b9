// A report file takes the old one's place only when it has something to put there, loses no
// whole row to a full disk, and gives a write that waits on a reader up on a signal.
#include "tools/ttff/ReportFile.h"

#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

size_t Entries(const std::string& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

class ReportFileTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    std::atomic<int> signals{0};
    const std::string dir = ToolProcess::TempFolder();
};

} // namespace

TEST_F(ReportFileTest, TheOldFileStaysUntilTheNewOneIsWholeAndIsReplacedOnlyThen) {
    const std::string path = dir + "/s.json";
    Put(path, "old\n");
    ::chmod(path.c_str(), 0640);
    {
        ReportFile file("test", signals);
        ASSERT_TRUE(file.Open(path));
        EXPECT_TRUE(file.Write("new "));
        EXPECT_EQ(ToolProcess::Read(path), "old\n");
        std::fputs("json\n", file.Stream());
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ToolProcess::Read(path), "new json\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(Entries(dir), 1u); // no temporary file left

    {
        ReportFile abandoned("test", signals); // a run that ends before it has anything
        ASSERT_TRUE(abandoned.Open(path));
        EXPECT_TRUE(abandoned.Write("half"));
    }
    EXPECT_EQ(ToolProcess::Read(path), "new json\n");
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(ReportFileTest, APublishedFileGrowsInPlaceAndALinkKeepsPointingAtIt) {
    const std::string real = dir + "/real.csv", link = dir + "/s.csv";
    Put(real, "old\n");
    fs::create_symlink(real, link);
    ReportFile file("test", signals);
    ASSERT_TRUE(file.Open(link));
    EXPECT_TRUE(file.Write("n,result\n1,fix\n"));
    EXPECT_TRUE(file.Publish());
    EXPECT_EQ(ToolProcess::Read(link), "n,result\n1,fix\n");
    EXPECT_TRUE(file.Write("2,fix\n"));
    EXPECT_EQ(ToolProcess::Read(link), "n,result\n1,fix\n2,fix\n");
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ToolProcess::Read(real), "n,result\n1,fix\n2,fix\n");
}

// A full disk as a size limit: the row that does not fit is taken back whole, and none is
// written after it, so that the file never holds a cut number such as "-121" for -121.97.
TEST_F(ReportFileTest, AFullDiskLeavesWholeRowsOnly) {
    const std::string path = dir + "/s.csv";
    const std::string row = "1,cold,psrf,fix,40250,37.3878150,-121.9725860\n";
    ReportFile file("test", signals);
    ASSERT_TRUE(file.Open(path));
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = row.size() * 2 + row.size() / 2;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool first = file.Write(row) && file.Publish(); // as the CSV, after its first start
    const bool second = file.Write(row), third = file.Write(row);
    const bool fourth = file.Write("2\n"); // it would fit, but after a missing row
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(third);
    EXPECT_FALSE(fourth);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(ToolProcess::Read(path), row + row);
}

// A FIFO is written directly; a reader that takes nothing holds the write until a signal
// comes, and the signal gives it up at once.
TEST_F(ReportFileTest, AWriteToAFifoNobodyReadsIsGivenUpOnASignal) {
    const std::string path = dir + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ReportFile file("test", signals);
    ASSERT_TRUE(file.Open(path));
    signals.fetch_add(1); // the signal that ended the campaign: the reports are still written
    file.AllowSignalsSoFar();
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        signals.fetch_add(1);
    });
    EXPECT_FALSE(file.Write(std::string(1 << 20, 'x'))); // far more than a pipe holds
    later.join();
    EXPECT_TRUE(file.GaveUpOnSignal());
    EXPECT_FALSE(file.Close());
    ::close(reader);
}

TEST(ReportFileNames, AFileNamedTwiceOrAnInputNamedAsAnOutputIsAClash) {
    const std::string dir = ToolProcess::TempFolder();
    Put(dir + "/log.txt", "001 00:00:40\n");
    fs::create_hard_link(dir + "/log.txt", dir + "/hard.txt");
    fs::create_symlink(dir, dir + "/here");
    struct Case {
        std::vector<std::pair<std::string, std::string>> outputs;
        std::vector<std::string> inputs;
        std::string message; // empty: no clash
    } cases[] = {
        {{{"csv", dir + "/r"}, {"json", dir + "/r"}}, {}, "--csv and --json name the same file"},
        {{{"csv", dir + "/r"}, {"svg", dir + "/./x/../r"}}, {}, "--csv and --svg name the same"},
        {{{"csv", dir + "/r"}, {"json", dir + "/here/r"}}, {}, "the same file"},
        {{{"json", dir + "/log.txt"}},
         {dir + "/log.txt"},
         "--json " + dir + "/log.txt is an input"},
        {{{"json", dir + "/hard.txt"}}, {dir + "/log.txt"}, "is an input"},
        {{{"svg", dir + "/here/log.txt"}}, {dir + "/log.txt"}, "is an input"},
        {{{"csv", dir + "/r.csv"}, {"json", dir + "/r.json"}}, {dir + "/log.txt"}, ""},
    };
    for (const Case& c : cases) {
        const std::string clash = ReportFile::NameClash(c.outputs, c.inputs);
        if (c.message.empty())
            EXPECT_EQ(clash, "");
        else
            EXPECT_NE(clash.find(c.message), std::string::npos) << clash;
    }
    fs::remove_all(dir);
}
