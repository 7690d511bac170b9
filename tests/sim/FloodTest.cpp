// The flood sends valid sentences back to back at a line speed, stops after
// --flood-lines, and --write-log holds exactly what went out. A seed fixes the stream.
// A listener that leaves mid-line costs no line: that line goes again to the next one.

#include "NmeaLine.h"
#include "ReceiverProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Reads lines until count have come; returns their bytes, empty if they did not.
std::string ReadLines(ReceiverProcess& receiver, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        const auto line = receiver.ReadLine();
        if (!line) {
            return {};
        }
        bytes += *line;
    }
    return bytes;
}

std::string FloodOnce(const std::vector<std::string>& extra, int lines) {
    std::vector<std::string> args{"--flood", "max", "--flood-lines", std::to_string(lines)};
    args.insert(args.end(), extra.begin(), extra.end());
    ReceiverProcess receiver(args);
    if (!receiver.Connect()) {
        return {};
    }
    return ReadLines(receiver, lines);
}

TEST(Flood, SendsExactlyTheLinesAskedForAndWriteLogHoldsEveryByte) {
    TempDir dir;
    const std::string log = dir.File("sent.txt");
    ReceiverProcess receiver(
        {"--seed", "71", "--flood", "460800", "--flood-lines", "400", "--write-log", log});
    ASSERT_TRUE(receiver.Connect());
    const std::string received = ReadLines(receiver, 400);
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(receiver.Drain(ReceiverProcess::Ms(300)).empty()) << "lines after the last";
    EXPECT_TRUE(receiver.Running()) << "the terminal stays open after the flood";
    EXPECT_EQ(receiver.Stop(), 0);
    EXPECT_EQ(TempDir::Read(log), received);

    std::size_t start = 0;
    int sentences = 0;
    while (start < received.size()) {
        const std::size_t end = received.find('\n', start);
        const NmeaLine line = NmeaLine::Parse(received.substr(start, end + 1 - start));
        EXPECT_TRUE(line.isSentence && line.checksumOk && line.endsWithCrLf) << line.raw;
        sentences += line.Is("GPGGA") ? 1 : 0;
        start = end + 1;
    }
    EXPECT_GT(sentences, 40) << "a flood is epochs of the simulated sentences";
}

TEST(Flood, SameSeedGivesTheSameStreamAndAnotherSeedAnother) {
    const std::string a = FloodOnce({"--seed", "72"}, 150);
    const std::string b = FloodOnce({"--seed", "72"}, 150);
    const std::string c = FloodOnce({"--seed", "73"}, 150);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Flood, WaitsForAListenerSoNoLineIsLost) {
    TempDir dir;
    const std::string log = dir.File("sent.txt");
    ReceiverProcess receiver(
        {"--seed", "74", "--flood", "1000000", "--flood-lines", "50", "--write-log", log});
    ASSERT_TRUE(receiver.Started());
    // Nobody listens yet: nothing may go out in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(TempDir::Read(log).empty());
    ASSERT_TRUE(receiver.Connect());
    const std::string received = ReadLines(receiver, 50);
    ASSERT_FALSE(received.empty());
    const NmeaLine first = NmeaLine::Parse(received.substr(0, received.find('\n') + 1));
    EXPECT_NE(first.Id().find("FTXTQYM"), std::string::npos)
        << "the flood begins with the receiver's greeting: " << first.raw;
}

// What one listener read: its whole lines, and the head of a line it left without.
struct Session {
    std::vector<std::string> lines;
    std::string cut;
};

Session Split(const std::string& bytes) {
    Session session;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        session.lines.push_back(bytes.substr(start, end + 1 - start));
    }
    session.cut = bytes.substr(start);
    return session;
}

bool IsGreeting(const std::string& line) {
    return line.rfind("$PFTXTQYM", 0) == 0;
}

TEST(Flood, AListenerThatComesAndGoesGetsEveryLineWholeAndEachCountedOnce) {
    constexpr int kLines = 3000;
    // What each listener reads before it closes the terminal: every count ends inside a
    // line of this seed's stream, and the first is less than the terminal holds.
    const std::vector<std::size_t> portions{9'001, 35'003, 20'011, 41'017, 27'001};
    TempDir dir;
    const std::string log = dir.File("sent.txt");
    ReceiverProcess receiver({"--seed", "75", "--flood", "max", "--flood-lines",
                              std::to_string(kLines), "--write-log", log, "--verbose"});
    std::vector<Session> sessions;
    for (std::size_t i = 0; i < portions.size(); ++i) {
        ASSERT_TRUE(receiver.Connect());
        const std::string bytes = receiver.ReadBytes(portions[i]);
        ASSERT_EQ(bytes.size(), portions[i]);
        receiver.Disconnect();
        // Another program could open the port at once; here each comes once the receiver
        // has seen the last one go, as a user's Close and Open do.
        ASSERT_TRUE(receiver.WaitForError("listener disconnected", i + 1));
        sessions.push_back(Split(bytes));
    }
    ASSERT_TRUE(receiver.Connect());
    std::size_t lines = 0;
    for (const Session& s : sessions) {
        lines += s.lines.size();
    }
    std::string last;
    for (; lines < kLines; ++lines) {
        const auto line = receiver.ReadLine();
        ASSERT_TRUE(line) << "only " << lines << " whole lines of " << kLines;
        last += *line;
    }
    EXPECT_TRUE(receiver.Drain(ReceiverProcess::Ms(300)).empty()) << "lines after the last";
    sessions.push_back(Split(last));

    std::string whole;
    std::vector<std::string> flood;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        ASSERT_FALSE(s.lines.empty());
        EXPECT_TRUE(IsGreeting(s.lines[0])) << "listener " << i << " is greeted first";
        for (const std::string& line : s.lines) {
            const NmeaLine nmea = NmeaLine::Parse(line);
            EXPECT_TRUE(nmea.isSentence && nmea.checksumOk && nmea.endsWithCrLf)
                << "listener " << i << ": " << line;
            whole += line;
            if (!IsGreeting(line)) {
                flood.push_back(line);
            }
        }
        if (i + 1 < sessions.size()) {
            ASSERT_FALSE(s.cut.empty()) << "listener " << i << " leaves inside a line";
            ASSERT_GE(sessions[i + 1].lines.size(), 2u);
            EXPECT_EQ(sessions[i + 1].lines[1].rfind(s.cut, 0), 0u)
                << "the line listener " << i << " left goes whole to the next: " << s.cut;
        }
    }
    EXPECT_TRUE(sessions.back().cut.empty());
    EXPECT_EQ(TempDir::Read(log), whole) << "the log holds the lines read whole";

    // The same stream as for one listener that stays: nothing lost, nothing twice.
    std::vector<std::string> alone;
    for (const std::string& line : Split(FloodOnce({"--seed", "75"}, kLines)).lines) {
        if (!IsGreeting(line)) {
            alone.push_back(line);
        }
    }
    ASSERT_GE(alone.size(), flood.size());
    alone.resize(flood.size());
    EXPECT_TRUE(flood == alone);
    EXPECT_EQ(receiver.Stop(), 0);
    EXPECT_NE(receiver.ErrorOutput().find(" 0 dropped"), std::string::npos)
        << receiver.ErrorOutput();
}

} // namespace
