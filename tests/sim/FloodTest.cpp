// The flood sends valid sentences back to back at a line speed, stops after
// --flood-lines, and --write-log holds exactly what went out. A seed fixes the stream.

#include "NmeaLine.h"
#include "ReceiverProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Reads lines until count have come; returns their bytes, empty if they did not.
std::string readLines(ReceiverProcess& receiver, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const auto line = receiver.readLine();
        if (!line) {
            return {};
        }
        bytes += *line;
    }
    return bytes;
}

std::string floodOnce(const std::vector<std::string>& extra, int lines) {
    std::vector<std::string> args{"--flood", "1000000", "--flood-lines", std::to_string(lines)};
    args.insert(args.end(), extra.begin(), extra.end());
    ReceiverProcess receiver(args);
    if (!receiver.connect()) {
        return {};
    }
    return readLines(receiver, lines);
}

TEST(Flood, SendsExactlyTheLinesAskedForAndWriteLogHoldsEveryByte) {
    TempDir dir;
    const std::string log = dir.file("sent.txt");
    ReceiverProcess receiver(
        {"--seed", "71", "--flood", "460800", "--flood-lines", "400", "--write-log", log});
    ASSERT_TRUE(receiver.connect());
    const std::string received = readLines(receiver, 400);
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(receiver.drain(ReceiverProcess::Ms(300)).empty()) << "lines after the last";
    EXPECT_TRUE(receiver.running()) << "the terminal stays open after the flood";
    EXPECT_EQ(receiver.stop(), 0);
    EXPECT_EQ(TempDir::read(log), received);

    std::size_t start = 0;
    int sentences = 0;
    while (start < received.size()) {
        const std::size_t end = received.find('\n', start);
        const NmeaLine line = NmeaLine::parse(received.substr(start, end + 1 - start));
        EXPECT_TRUE(line.isSentence && line.checksumOk && line.endsWithCrLf) << line.raw;
        sentences += line.is("GPGGA") ? 1 : 0;
        start = end + 1;
    }
    EXPECT_GT(sentences, 40) << "a flood is epochs of the simulated sentences";
}

TEST(Flood, SameSeedGivesTheSameStreamAndAnotherSeedAnother) {
    const std::string a = floodOnce({"--seed", "72"}, 150);
    const std::string b = floodOnce({"--seed", "72"}, 150);
    const std::string c = floodOnce({"--seed", "73"}, 150);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Flood, WaitsForAListenerSoNoLineIsLost) {
    TempDir dir;
    const std::string log = dir.file("sent.txt");
    ReceiverProcess receiver(
        {"--seed", "74", "--flood", "1000000", "--flood-lines", "50", "--write-log", log});
    ASSERT_TRUE(receiver.started());
    // Nobody listens yet: nothing may go out in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(TempDir::read(log).empty());
    ASSERT_TRUE(receiver.connect());
    const std::string received = readLines(receiver, 50);
    ASSERT_FALSE(received.empty());
    const NmeaLine first = NmeaLine::parse(received.substr(0, received.find('\n') + 1));
    EXPECT_NE(first.id().find("FTXTQYM"), std::string::npos)
        << "the flood begins with the receiver's greeting: " << first.raw;
}

} // namespace
