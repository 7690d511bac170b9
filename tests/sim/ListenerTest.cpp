// A listener that closes the port with output still unread leaves nothing behind for
// the next one: it is greeted afresh and reads whole lines from its first byte on, as
// from a receiver just powered up.

#include "NmeaLine.h"
#include "ReceiverProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Listener, WhatALeavingListenerLeftUnreadNeverReachesTheNextOne) {
    TempDir dir;
    const std::string log = dir.File("sent.txt");
    // A thousand epochs a second fill the terminal while the first listener reads nothing.
    ReceiverProcess receiver(
        {"--seed", "77", "--rate", "10", "--time-scale", "100", "--write-log", log, "--verbose"});
    ASSERT_TRUE(receiver.Connect());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string first = receiver.ReadBytes(1001);
    ASSERT_EQ(first.size(), 1001u);
    ASSERT_NE(first.back(), '\n') << "the first listener leaves inside a line";
    receiver.Disconnect();
    ASSERT_TRUE(receiver.WaitForError("listener disconnected"));

    ASSERT_TRUE(receiver.Connect());
    const auto greeting = receiver.ReadLine();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->rfind("$PFTXTQYM", 0), 0u) << "not stale output: " << *greeting;
    for (int i = 0; i < 30; ++i) {
        const auto line = receiver.ReadLine();
        ASSERT_TRUE(line);
        const NmeaLine nmea = NmeaLine::Parse(*line);
        EXPECT_TRUE(nmea.isSentence && nmea.checksumOk && nmea.endsWithCrLf) << *line;
    }
    EXPECT_EQ(receiver.Stop(), 0);

    // The log has the first listener's whole lines, then the second's, never a head of
    // a line glued to another.
    std::string sent = TempDir::Read(log);
    const std::string firstWhole = first.substr(0, first.rfind('\n') + 1);
    EXPECT_EQ(sent.rfind(firstWhole + *greeting, 0), 0u);
    sent.erase(sent.rfind('\n') + 1);
    for (std::size_t start = 0, end; (end = sent.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const NmeaLine nmea = NmeaLine::Parse(sent.substr(start, end + 1 - start));
        ASSERT_TRUE(nmea.isSentence && nmea.checksumOk && nmea.endsWithCrLf) << nmea.raw;
    }
}

TEST(Listener, OneThatLeavesAndAnotherThatComesAtOnceAreToldApartAndTheLogHoldsWhatWasRead) {
    TempDir dir;
    const std::string log = dir.File("sent.txt");
    ReceiverProcess receiver(
        {"--seed", "78", "--rate", "10", "--time-scale", "100", "--write-log", log, "--verbose"});
    ASSERT_TRUE(receiver.Connect());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string first = receiver.ReadBytes(1001);
    ASSERT_EQ(first.size(), 1001u);
    ASSERT_NE(first.back(), '\n') << "the first listener leaves inside a line";
    // The port is opened again at once, long before the receiver looks at the line again.
    receiver.Disconnect();
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(receiver.WaitForError("listener disconnected")) << "the leave went unseen";
    const std::string second = receiver.ReadBytes(2000);
    ASSERT_EQ(second.size(), 2000u);
    EXPECT_EQ(second.rfind("$PFTXTQYM", 0), 0u) << "not greeted afresh: " << second.substr(0, 80);
    EXPECT_EQ(receiver.Stop(), 0);

    // Exactly the lines each listener read whole: what the second had not read when the
    // receiver stopped was never read.
    const std::string firstWhole = first.substr(0, first.rfind('\n') + 1);
    const std::string secondWhole = second.substr(0, second.rfind('\n') + 1);
    EXPECT_EQ(TempDir::Read(log), firstWhole + secondWhole);
}

} // namespace
