// The whole-line log writer on a file that fills up: a file size limit stands in for the full
// disk, so that every step is exact. What is in the file afterwards must be whole lines only,
// each one a line that was written, and the lines it could not take are counted.
#include "control/LineLogFile.h"
#include "support/FileSizeLimit.h"

#include "platform/CString.h"
#include "platform/FileApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

// One step of a case: W, F, M and L write a whole line, the first, a middle and the last
// piece of a long one; R leaves room for so many more bytes in the file; U frees all space;
// S checks what the file holds now after the earlier lines (a failed write is taken back at
// once, not only at the next write or the close: the file may be read, or the program killed,
// meanwhile); C closes the log.
struct Step {
    char op;
    const char* text;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string file;        // what the file holds at the end after the earlier lines
    int failedWrites;        // writes that said they failed
    const char* closingNote; // said on standard error at the close, after "fixora: <path>: "
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Most cases start with this line in the file: 12 bytes.
const Step kFirstLine{'W', "0123456789"};

const Case kCases[] = {
    {"LinesThatFitAreWrittenWithTheirCrLf",
     {kFirstLine, {'W', ""}, {'W', "$GPGGA,1*00"}, {'C', ""}},
     "0123456789\r\n\r\n$GPGGA,1*00\r\n",
     0,
     ""},
    {"ALineThatGoesOutShortIsCutBackAndTheLinesAfterTheFreeingAreWhole",
     {kFirstLine,
      {'R', "5"},
      {'W', "$GPGSV,3,3,09,31,6"},
      {'S', "0123456789\r\n"},
      {'W', "abcdef"},
      {'S', "0123456789\r\n"},
      {'U', ""},
      {'W', "$GPRMC,120316.000,A"},
      {'C', ""}},
     "0123456789\r\n$GPRMC,120316.000,A\r\n",
     2,
     "2 lines could not be written\n"},
    {"ALineThatFitsAfterALostOneIsWrittenWhole",
     {kFirstLine, {'R', "6"}, {'W', "toolong"}, {'W', "ok"}, {'C', ""}},
     "0123456789\r\nok\r\n",
     1,
     "1 line could not be written\n"},
    {"TheCrLfNotFittingLosesTheWholeLine",
     {kFirstLine,
      {'R', "4"},
      {'W', "abcd"},
      {'S', "0123456789\r\n"},
      {'U', ""},
      {'W', "e"},
      {'C', ""}},
     "0123456789\r\ne\r\n",
     1,
     "1 line could not be written\n"},
    {"ALongLineFailingInTheMiddleIsTakenBackWholeAndItsRestLeftOut",
     {kFirstLine,
      {'F', "aaaa"},
      {'R', "3"},
      {'M', "bbbb"},
      {'S', "0123456789\r\n"},
      {'U', ""},
      {'M', "cccc"},
      {'L', "dd"},
      {'W', "next"},
      {'C', ""}},
     "0123456789\r\nnext\r\n",
     1,
     "1 line could not be written\n"},
    {"ALongLineThatFitsIsOneLine",
     {kFirstLine, {'F', "aa"}, {'M', "bb"}, {'L', "cc"}, {'C', ""}},
     "0123456789\r\naabbcc\r\n",
     0,
     ""},
    {"TheRestOfALineBegunBeforeTheLogIsLeftOut",
     {{'M', "from an earlier log"}, {'L', "its end"}, kFirstLine, {'C', ""}},
     "0123456789\r\n",
     0,
     ""},
    {"ClosingDuringALongLineEndsItWithCrLf",
     {kFirstLine, {'F', "aa"}, {'M', "bb"}, {'C', ""}},
     "0123456789\r\naabb\r\n",
     0,
     ""},
    {"ClosingDuringALongLineWithNoRoomForItsCrLfTakesItBack",
     {kFirstLine, {'F', "aa"}, {'R', "1"}, {'C', ""}},
     "0123456789\r\n",
     0,
     "1 line could not be written\n"},
    {"ALongLineWhoseEndNeverCameIsEndedBeforeTheNextLine",
     {kFirstLine, {'F', "aa"}, {'W', "b"}, {'C', ""}},
     "0123456789\r\naa\r\nb\r\n",
     0,
     ""},
};

// Each case writes to a log that a first session left 4 KiB of whole lines in: the writer goes
// on after them and cuts back no further. (The size also keeps the file size limit above what
// the closing note needs on standard error.)
const std::string kEarlier = [] {
    std::string lines;
    while (lines.size() < 4096)
        lines += "$GPTXT,from an earlier session\r\n";
    return lines;
}();

class LineLogFileTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/fixora-linelog-XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_path = m_dir + "/log.txt";
        std::ofstream(m_path, std::ios::binary) << kEarlier;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string m_dir, m_path;
};

TEST_P(LineLogFileTest, FileHoldsWholeLinesOnly) {
    const Case& c = GetParam();
    HANDLE h =
        CreateFileW(CString(m_path.c_str()), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 0, nullptr, FILE_END);
    LineLogFile log;
    int failed = 0;
    std::string closingNote;
    {
        FileSizeLimit limit(1u << 30);
        for (const Step& step : c.steps) {
            const std::string text = step.text;
            const auto write = [&](LineLogFile::Piece piece) {
                if (!log.Write(h, text.data(), text.size(), piece))
                    ++failed;
            };
            switch (step.op) {
            case 'W':
                write(LineLogFile::Piece::Whole);
                break;
            case 'F':
                write(LineLogFile::Piece::First);
                break;
            case 'M':
                write(LineLogFile::Piece::Middle);
                break;
            case 'L':
                write(LineLogFile::Piece::Last);
                break;
            case 'R':
                limit.Set(std::filesystem::file_size(m_path) + std::stoul(text));
                break;
            case 'U':
                limit.Set(1u << 30);
                break;
            case 'S':
                EXPECT_EQ(Read(m_path), kEarlier + text) << "before the next write";
                break;
            case 'C':
                testing::internal::CaptureStderr();
                log.Close(h);
                closingNote = testing::internal::GetCapturedStderr();
                break;
            default:
                FAIL() << "unknown step " << step.op;
            }
        }
    }
    CloseHandle(h);
    EXPECT_EQ(Read(m_path), kEarlier + c.file);
    EXPECT_EQ(failed, c.failedWrites);
    const std::string note = *c.closingNote ? "fixora: " + m_path + ": " + c.closingNote : "";
    EXPECT_EQ(closingNote, note);
}

INSTANTIATE_TEST_SUITE_P(Steps, LineLogFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

} // namespace
