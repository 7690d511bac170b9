// The byte rules: bytes in (as reads), lines and sentences out, in the order the sink hears
// them.
#include "gps/LineAssembler.h"
#include "gps/ByteScan.h"
#include "gps/LineSink.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// XORs the bytes one at a time, giving 0 for an empty range. It is kept apart from the scans under
// test so that it can serve as their reference: "A,1" gives 41 ^ 2C ^ 31 = 5C.
unsigned char PlainSum(std::string_view bytes) {
    unsigned char sum = 0;
    for (const char c : bytes)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

// Records "L:" + line (and "+N" when N bytes were dropped) and "S:" + sentence. Copied texts
// must end in a zero; texts in place end in the line's carriage return.
class RecordingSink : public LineSink {
public:
    // The two flags are the sink's answers to the assembler: whether it accepts text that still
    // lies in the read's own bytes, and whether it wants sums taken while scanning. Neither may
    // change the recorded events.
    explicit RecordingSink(bool inPlace = false, bool sums = true)
        : m_inPlace(inPlace), m_sums(sums) {}
    void OnLine(const char* line, int length, int dropped) override {
        CheckEnd(line, length);
        // Built from the length and not up to a zero, because a line may hold zero bytes of its
        // own.
        std::string event = "L:" + std::string(line, static_cast<size_t>(length));
        if (dropped > 0)
            event += "+" + std::to_string(dropped);
        events.push_back(event);
    }
    void OnSentence(const char* sentence, int length) override {
        CheckEnd(sentence, length);
        events.push_back("S:" + std::string(sentence, static_cast<size_t>(length)));
    }
    // A sum taken on the way must be the one a plain walk over the sentence gives.
    void OnSummedSentence(const char* sentence, int length, const SentenceSum& sum) override {
        // Recorded in the same form as a sentence without a sum, so that event lists from summed
        // and unsummed runs can be compared directly.
        OnSentence(sentence, length);
        // The sum may be unknown, for instance when a sentence did not lie whole in one read. It
        // then still counts as an event but not towards summed.
        if (!sum.known)
            return;
        ++summed;
        const std::string_view text(sentence, static_cast<size_t>(length));
        const size_t star = text.find('*');
        EXPECT_EQ(sum.star, star == std::string_view::npos ? -1 : static_cast<int>(star)) << text;
        // The sum covers what lies between '$' and '*', neither included. For "$A*41" the star is
        // at index 2, so one character from index 1 is summed, giving 41. Without a star only the
        // -1 is checked.
        if (star != std::string_view::npos) {
            EXPECT_EQ(sum.sum, PlainSum(text.substr(1, star - 1))) << text;
        }
    }
    void OnOverflow(const char* bytes, int length) override {
        overflow.append(bytes, static_cast<size_t>(length));
    }
    bool TakesTextInPlace() const override { return m_inPlace; }
    bool TakesSums() const override { return m_sums; }
    std::vector<std::string> events;
    std::string overflow; // every byte handed on past the line buffer, in order
    int summed = 0;       // sentences handed on with their sum

private:
    // Reads the byte just past the text, which must therefore be readable. In place, both ends are
    // accepted, since a text split over several reads does not lie whole in any one of them and
    // has to be put together elsewhere.
    void CheckEnd(const char* text, int length) const {
        if (m_inPlace)
            EXPECT_TRUE(text[length] == '\0' || text[length] == '\r');
        else
            EXPECT_EQ(text[length], '\0');
    }
    bool m_inPlace;
    bool m_sums;
};

// Every way of running the byte rules, which must all give the same events: each scan with
// and without the sums.
struct Way {
    LineAssembler::Scan scan;
    bool inPlace;
    bool sums;
};
// Four of the eight combinations: each scan runs once with sums and once without, once in place
// and once copied. Other tests pick their reference run from this table by index, so its order
// matters.
constexpr Way kWays[] = {
    {LineAssembler::Scan::Wide, false, false},
    {LineAssembler::Scan::Wide, true, true},
    {LineAssembler::Scan::Portable, false, true},
    {LineAssembler::Scan::Portable, true, false},
};

std::string WayName(const Way& way) {
    return std::string(way.scan == LineAssembler::Scan::Wide ? "wide" : "portable") +
           (way.inPlace ? ", in place" : ", copied") + (way.sums ? ", summed" : "");
}

// The events of a stream fed in reads of the given size (0: one read).
std::vector<std::string> EventsOf(const Way& way, const std::string& stream, size_t read = 0,
                                  int* summed = nullptr) {
    // Assembler and sink are new on each call, so no partial line carries over from one run to the
    // next.
    LineAssembler assembler(way.scan);
    RecordingSink sink(way.inPlace, way.sums);
    // An empty stream makes the step 0, but the loop below then does not run at all, so it cannot
    // spin.
    const size_t step = read == 0 ? stream.size() : read;
    for (size_t at = 0; at < stream.size(); at += step)
        assembler.Feed(stream.data() + at, std::min(step, stream.size() - at), sink);
    // Added to and not set, so that one counter can gather over many runs.
    if (summed)
        *summed += sink.summed;
    return sink.events;
}

// Each string in reads is one call to Feed, and events is the complete list expected from all of
// them together. An empty list says that nothing may be handed on yet.
struct ByteCase {
    const char* legend;
    std::vector<std::string> reads;
    std::vector<std::string> events;
};

// GoogleTest finds this by its name and argument type and uses it to print a case by its legend.
void PrintTo(const ByteCase& c, std::ostream* os) {
    PrintLegend(c, os);
}

const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// A carriage return ends a line, and a line's own event comes before its sentence. Two spellings
// below need care: literals holding a zero byte carry the s suffix, without which they would be
// cut at the zero, and "\xB0" stands apart from "B" because a hex escape takes in every hex digit
// that follows.
const ByteCase kCases[] = {
    {"a sentence with its checksum and CR LF: one line, then its sentence",
     {kGga + "\r\n"},
     {"L:" + kGga, "S:" + kGga}},
    {"a sentence split over two reads is handed over whole",
     {kGga.substr(0, 20), kGga.substr(20) + "\r\n"},
     {"L:" + kGga, "S:" + kGga}},
    {"a sentence arriving one byte per read", {"$", "A", ",", "1", "\r"}, {"L:$A,1", "S:$A,1"}},
    {"a lone line feed produces nothing", {"\n"}, {}},
    {"line feeds are stored nowhere, even inside a line", {"$A\n,1\n\r"}, {"L:$A,1", "S:$A,1"}},
    {"CR CR: an empty line and no sentence", {"\r\r"}, {"L:", "L:"}},
    {"garbage before the $: the whole line shows, the sentence starts at the $",
     {"xy$GPRMC,1\r\n"},
     {"L:xy$GPRMC,1", "S:$GPRMC,1"}},
    {"a second $ starts the sentence again",
     {"$GPGGA,1$GPRMC,2\r"},
     {"L:$GPGGA,1$GPRMC,2", "S:$GPRMC,2"}},
    {"a line without $ is shown and not parsed", {"hello world\r\n"}, {"L:hello world"}},
    {"0x01 after the $ abandons the sentence but stays in the line",
     {"$GP\x01GGA,1\r"},
     {"L:$GP\x01GGA,1"}},
    {"a $ after the rejected byte starts a new sentence",
     {"$GP\x01x$GPGSA,3\r"},
     {"L:$GP\x01x$GPGSA,3", "S:$GPGSA,3"}},
    {"a zero byte is rejected and kept in the line", {"$A\0B\r"s}, {"L:$A\0B"s}},
    {"DEL is rejected", {"$A\x7F\r"}, {"L:$A\x7F"}},
    {"tab, vertical tab and form feed are accepted into the sentence",
     {"$A\t\v\f\r"},
     {"L:$A\t\v\f", "S:$A\t\v\f"}},
    {"bytes 0x80 to 0xFF are rejected and kept in the line",
     {"$A\xB0"
      "B\r",
      "$C\xFF\r", "$D\x80\r"},
     {"L:$A\xB0"
      "B",
      "L:$C\xFF", "L:$D\x80"}},
    {"the rejection lasts only for its line", {"$A\x02\r$B\r"}, {"L:$A\x02", "L:$B", "S:$B"}},
    {"a partial line waits for its carriage return", {"$GPGGA,1"}, {}},
    {"several lines in one read", {"$A\r\n$B\r\nC\r\n"}, {"L:$A", "S:$A", "L:$B", "S:$B", "L:C"}},
    {"a carriage return alone in a read completes the line",
     {"$A,1", "\r", "\n"},
     {"L:$A,1", "S:$A,1"}},
};

class LineAssemblerTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(LineAssemblerTest, CutsLinesAndSentences) {
    const ByteCase& c = GetParam();
    SCOPED_TRACE(c.legend);
    for (const Way& way : kWays) {
        // One assembler serves all reads of a case, since lines may run across them, and a new one
        // is made for each way.
        LineAssembler assembler(way.scan);
        RecordingSink sink(way.inPlace, way.sums);
        for (const std::string& read : c.reads)
            assembler.Feed(read.data(), read.size(), sink);
        EXPECT_EQ(sink.events, c.events) << WayName(way);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineAssemblerTest, ::testing::ValuesIn(kCases),
                         LegendName<ByteCase>);

TEST(LineAssemblerSplitTest, ResultDoesNotDependOnHowTheStreamIsSplit) {
    const std::string stream = "junk\r\n" + kGga + "\r\n$GP\x05x\r\r\n\n$GPGSV,3,1\r" +
                               std::string(3000, 'z') + "$B\r$GPRMC,1,A\r\n";
    const std::vector<std::string> expected = EventsOf(kWays[0], stream);
    ASSERT_EQ(expected.size(), 11u);
    for (const Way& way : kWays) {
        // Sizes of 1, 2, 3 and 7 split inside sentences and between CR and LF. 1023 is a full
        // read, and 2047 and 2048 lie at the edge of what is kept of a line.
        for (size_t chunk : {0u, 1u, 2u, 3u, 7u, 64u, 1023u, 2047u, 2048u, 4096u})
            EXPECT_EQ(EventsOf(way, stream, chunk), expected)
                << WayName(way) << ", reads of " << chunk;
    }
}

TEST(LineAssemblerSplitTest, ProcessesAll1023BytesOfAFullRead) {
    // 1023 bytes: 12 lines of 84 bytes and a 15-byte start of the next.
    std::string line = "$GPTXT," + std::string(75, 'a');
    std::string read;
    // A line is 82 bytes, 84 with its CR LF. Twelve make 1008, and a thirteenth would pass 1023,
    // so 15 bytes are left for the start of the next.
    while (read.size() + line.size() + 2 <= 1023)
        read += line + "\r\n";
    const size_t tail = 1023 - read.size();
    read += line.substr(0, tail);
    ASSERT_EQ(read.size(), 1023u);
    LineAssembler assembler;
    RecordingSink sink;
    assembler.Feed(read.data(), read.size(), sink);
    // Twelve lines with a sentence each give 24 events. The 15 bytes of the thirteenth stay in the
    // assembler until the other 67 and a carriage return arrive, which adds the last two.
    EXPECT_EQ(sink.events.size(), 24u);
    EXPECT_EQ(assembler.LineLength(), static_cast<int>(tail));
    assembler.Feed(line.data() + tail, line.size() - tail, sink);
    assembler.Feed("\r", 1, sink);
    ASSERT_EQ(sink.events.size(), 26u);
    EXPECT_EQ(sink.events.back(), "S:" + line);
}

TEST(LineAssemblerOverlongTest, KeepsTheFirst2047BytesOfALongLineAndCountsTheRest) {
    const std::string longSentence = "$GPTXT," + std::string(3000, 'x');
    LineAssembler assembler;
    RecordingSink sink;
    std::string stream = longSentence + "\r";
    assembler.Feed(stream.data(), stream.size(), sink);
    // The sentence ran past its buffer: it is not handed over cut.
    ASSERT_EQ(sink.events.size(), 1u);
    // The line is 3007 bytes, so 2047 are kept and 960 reported as dropped. The carriage return is
    // not counted.
    EXPECT_EQ(sink.events[0], "L:" + longSentence.substr(0, 2047) + "+" +
                                  std::to_string(longSentence.size() - 2047));
}

TEST(LineAssemblerOverlongTest, ASentenceThatFitsAfterLongGarbageIsStillHandedOver) {
    LineAssembler assembler;
    RecordingSink sink;
    std::string stream = std::string(2500, 'g') + "$GPGSA,A,3\r";
    assembler.Feed(stream.data(), stream.size(), sink);
    ASSERT_EQ(sink.events.size(), 2u);
    // The line buffer fills within the garbage, so 453 bytes of it and the 10 of the sentence
    // count as dropped. The sentence is still whole because its length is measured from its own
    // '$'.
    EXPECT_EQ(sink.events[0],
              "L:" + std::string(2047, 'g') + "+" + std::to_string(2500 - 2047 + 10));
    EXPECT_EQ(sink.events[1], "S:$GPGSA,A,3");
}

TEST(LineAssemblerOverlongTest, ASentenceAcrossTheEndOfTheLineBufferIsHandedOverWhole) {
    // The line buffer fills in the middle of the sentence; the sentence itself fits its own.
    const std::string sentence = "$GPGSV,3,1,10," + std::string(90, '7');
    // The sentence is 104 bytes. After 1990 bytes of garbage 57 of them still fit in the line,
    // after 2000 there are 47, and after 2046 just the '$'.
    for (size_t garbage : {1990u, 2000u, 2046u}) {
        LineAssembler assembler;
        RecordingSink sink;
        std::string stream = std::string(garbage, 'g') + sentence + "\r";
        for (size_t at = 0; at < stream.size(); at += 13)
            assembler.Feed(stream.data() + at, std::min<size_t>(13, stream.size() - at), sink);
        ASSERT_EQ(sink.events.size(), 2u) << garbage;
        // 2049 is the two characters of "L:" and the 2047 kept bytes; the comparison leaves out
        // the "+N" that follows them.
        EXPECT_EQ(sink.events[0].substr(0, 2049), "L:" + stream.substr(0, 2047)) << garbage;
        EXPECT_EQ(sink.events[1], "S:" + sentence) << garbage;
    }
}

TEST(LineAssemblerOverlongTest, ExactlyFullBuffersAreNotCut) {
    // 1 + 2046 = 2047 bytes, exactly what fits. With the added 't' the line is one byte too long:
    // it is handed on cut with "+1", and its sentence, which would be cut too, is not handed on.
    const std::string sentence = "$" + std::string(2046, 's');
    LineAssembler assembler;
    RecordingSink sink;
    std::string stream = sentence + "\r" + sentence + "t\r";
    assembler.Feed(stream.data(), stream.size(), sink);
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(sink.events[0], "L:" + sentence);
    EXPECT_EQ(sink.events[1], "S:" + sentence);
    EXPECT_EQ(sink.events[2], "L:" + sentence + "+1");
}

TEST(LineAssemblerOverlongTest, RejectedBytesBeyondTheBufferAreCounted) {
    LineAssembler assembler;
    RecordingSink sink;
    std::string stream = std::string(2047, 'a') + "\x01\x02$X\r";
    assembler.Feed(stream.data(), stream.size(), sink);
    ASSERT_EQ(sink.events.size(), 2u);
    // The four are the two control bytes, '$' and 'X'. Bytes are counted as dropped even where the
    // sentence rules reject them.
    EXPECT_EQ(sink.events[0], "L:" + std::string(2047, 'a') + "+4");
    EXPECT_EQ(sink.events[1], "S:$X");
}

TEST(LineAssemblerOverlongTest, HandsOnEveryByteOfALongLineForTheLog) {
    // Rejected bytes and a '$' beyond the buffer, fed in reads that split the line anywhere.
    std::string line = std::string(2040, 'a') + "\x01" + std::string(1500, 'b') + "\xff" +
                       std::string(1000, 'c') + "$GPGSA,A,3";
    for (size_t chunk : {1u, 7u, 1023u, 5000u}) {
        LineAssembler assembler;
        RecordingSink sink;
        std::string stream = "$GPGGA,1\r" + line + "\r$GPRMC,2\r";
        for (size_t at = 0; at < stream.size(); at += chunk)
            assembler.Feed(stream.data() + at, std::min(chunk, stream.size() - at), sink);
        // The overflow holds the long line from its first byte, not just the part past 2047, so a
        // log can be written from it alone. The short lines before and after add nothing to it.
        EXPECT_EQ(sink.overflow, line) << chunk;
        ASSERT_EQ(sink.events.size(), 6u) << chunk;
        // The line is 4552 bytes: 2047 kept and 2505 counted. The six events are a line and a
        // sentence for each of the three lines, which puts the long one at index 2.
        EXPECT_EQ(sink.events[2],
                  "L:" + line.substr(0, 2047) + "+" + std::to_string(line.size() - 2047));
        EXPECT_EQ(sink.events[3], "S:$GPGSA,A,3");
    }
}

// The two scans find the same stop in ranges of every length and at every offset, for every
// byte value at every position of the range (padding and the sixteen-byte edges included).
TEST(ByteScanTest, WideAndPortableFindTheSameStop) {
    using Find = const unsigned char* (*)(const unsigned char*, const unsigned char*);
    const struct {
        const char* name;
        Find wide;
        Find portable;
    } scans[] = {
        {"line", ByteScan::LineStop, ByteScan::PortableLineStop},
        {"sentence", ByteScan::SentenceStop, ByteScan::PortableSentenceStop},
    };
    std::vector<unsigned char> bytes(64, 'a');
    for (const auto& scan : scans) {
        for (size_t length = 0; length <= 40; ++length) {
            for (size_t at = 0; at < length; ++at) {
                for (int b = 0; b < 256; ++b) {
                    // Ranges start 3 bytes into the buffer, so the scans do not begin at its
                    // start. At 40 bytes a range is two blocks of sixteen and 8 more.
                    bytes[3 + at] = static_cast<unsigned char>(b);
                    const unsigned char* first = bytes.data() + 3;
                    const unsigned char* wide = scan.wide(first, first + length);
                    const unsigned char* portable = scan.portable(first, first + length);
                    ASSERT_EQ(wide, portable)
                        << scan.name << " length " << length << " byte " << b << " at " << at;
                }
                // Put back so that the next position is again the one place where a stop can be.
                bytes[3 + at] = 'a';
            }
            // A stop just past the range is not found.
            bytes[3 + length] = '$';
            // With no stop in the range a scan returns its end. A '$' lies exactly there, so the
            // scan must also not take the byte past the end for part of the range.
            ASSERT_EQ(scan.wide(bytes.data() + 3, bytes.data() + 3 + length),
                      bytes.data() + 3 + length);
            bytes[3 + length] = 'a';
        }
    }
}

TEST(ByteScanTest, SentenceStopsAtEveryRejectedByteAndLineStopOnlyAtItsThree) {
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const bool line = b == '$' || b == '\r' || b == '\n';
        // A stop is not yet a rejection. Tab, vertical tab and form feed stop this scan as all
        // bytes below 0x20 do, yet the cases above show them kept in the sentence.
        const bool sentence = b == '$' || b < 0x20 || b >= 0x7F;
        EXPECT_EQ(ByteScan::LineStop(&byte, &byte + 1) == &byte, line) << b;
        EXPECT_EQ(ByteScan::SentenceStop(&byte, &byte + 1) == &byte, sentence) << b;
        unsigned char sum = 0;
        // '*' stops the summed scan as well, because the checksum ends there and the digits after
        // it must not go into the sum.
        EXPECT_EQ(ByteScan::SummedStop(&byte, &byte + 1, sum) == &byte, sentence || b == '*') << b;
    }
}

// The summed scans stop where the sentence's scan stops or at '*', both ways alike, and their
// sum is the XOR of exactly the bytes before the stop, for every byte at every position of
// ranges of every length up to three blocks (the sixteen-byte edges and padding included).
TEST(ByteScanTest, SummedStopsAgreeAndSumEveryByteBeforeTheStop) {
    std::vector<unsigned char> bytes(64);
    // The bytes run from '0' (30) to 'W' (57) and so miss '$' and '*'. They also differ from their
    // neighbours: in a run of equal bytes, two left out or counted twice would cancel in the XOR
    // and go unnoticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>('0' + i % 40); // no stop among them
    const unsigned char* const first = bytes.data() + 3;
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            // At the position equal to length no byte is planted and the range has no stop. All
            // values of b would repeat the same check there, so the step of 256 runs it once.
            for (int b = 0; b < 256; b += at < length ? 1 : 256) {
                const unsigned char kept = bytes[3 + at];
                if (at < length)
                    bytes[3 + at] = static_cast<unsigned char>(b);
                // Starting from a value other than zero shows that a scan carries on from the sum
                // passed in. A sum begun in one range can then go on in the next.
                unsigned char wideSum = 0x5A, portableSum = 0x5A;
                const unsigned char* wide = ByteScan::SummedStop(first, first + length, wideSum);
                const unsigned char* portable =
                    ByteScan::PortableSummedStop(first, first + length, portableSum);
                const unsigned char plain = static_cast<unsigned char>(
                    0x5A ^ PlainSum(std::string_view(reinterpret_cast<const char*>(first),
                                                     static_cast<size_t>(wide - first))));
                // Checked before the sums, because the plain sum is taken up to the wide scan's
                // stop and fits the portable one only if both stop at the same byte.
                ASSERT_EQ(wide, portable) << "length " << length << " byte " << b << " at " << at;
                ASSERT_EQ(wideSum, plain) << "length " << length << " byte " << b << " at " << at;
                ASSERT_EQ(portableSum, plain) << "length " << length << " byte " << b;
                bytes[3 + at] = kept;
            }
        }
    }
}

// Every capture and fuzz seed in the tree, whole and in reads of awkward sizes, gives the same
// lines and sentences every way.
TEST(LineAssemblerWaysTest, EveryCaptureAndSeedGivesTheSameEventsEveryWay) {
    int files = 0;
    int summed = 0;
    for (const char* dir : {"/fuzz/corpus/pipeline", "/tests/tools/data"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(FIXORA_SOURCE_DIR) + dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string stream((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
            // The reference is fed one byte at a time, so every line in it is put together across
            // reads. The faster paths for lines whole in a read are compared against that.
            const std::vector<std::string> expected = EventsOf(kWays[2], stream, 1);
            for (const Way& way : kWays) {
                // 15 and 17 fall on either side of a sixteen-byte block, so read ends drift
                // through the lines; 0 feeds the file in one read.
                for (size_t read : {0u, 1u, 15u, 17u, 1023u})
                    EXPECT_EQ(EventsOf(way, stream, read, &summed), expected)
                        << entry.path() << ", " << WayName(way) << ", reads of " << read;
            }
            ++files;
        }
    }
    // Without these two minimums the test would pass on nearly empty folders, or with sums that
    // were not once taken.
    EXPECT_GE(files, 10);
    // The sums were taken on the way, and checked by the sink, for the lines whole in a read.
    EXPECT_GT(summed, 100);
}

TEST(LineAssemblerResetTest, ResetDropsAPartlyReceivedLine) {
    LineAssembler assembler;
    RecordingSink sink;
    assembler.Feed("$GPGGA,12", 9, sink);
    EXPECT_TRUE(assembler.SentencePending());
    assembler.Reset();
    // After the reset the carriage return ends an empty line. If the bytes were still held, the
    // line would show "$GPGGA,12", and a sentence left pending would add an event of its own.
    assembler.Feed("\r", 1, sink);
    EXPECT_EQ(sink.events, std::vector<std::string>{"L:"});
}

} // namespace
