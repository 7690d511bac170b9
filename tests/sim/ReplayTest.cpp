// Replay sends a recorded capture again unchanged: epoch by epoch, or raw at the line
// speed, once or in a loop.

#include "ReceiverProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Two epochs of a capture, with a debug line, a lone "\n" ending and a last line
// without any ending: every byte must come back as it was.
const std::string kCapture =
    "$PFTXTQYM4.1.2-FX*00\r\n"
    "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n"
    "$GPGSA,A,3,10,07,05,02,29,04,08,13,,,,,1.72,1.03,1.38*0A\r\n"
    "debug text without a dollar\n"
    "$GPGGA,092751.000,5321.6802,N,00630.3371,W,1,8,1.03,61.7,M,55.3,M,,*75\r\n"
    "$GPRMC,092751.000,A,5321.6802,N,00630.3371,W,0.06,31.66,280511,,,A*45";

TEST(Replay, SendsTheCaptureOnceUnchangedThenNothingMore) {
    TempDir dir;
    const std::string capture = dir.File("capture.txt");
    TempDir::Write(capture, kCapture);
    ReceiverProcess receiver({"--replay", capture, "--time-scale", "20"});
    ASSERT_TRUE(receiver.Connect());
    EXPECT_EQ(receiver.ReadBytes(kCapture.size()), kCapture);
    EXPECT_TRUE(receiver.Drain(ReceiverProcess::Ms(300)).empty());
    EXPECT_TRUE(receiver.Running());
}

TEST(Replay, LoopStartsTheCaptureAgain) {
    TempDir dir;
    const std::string capture = dir.File("capture.txt");
    TempDir::Write(capture, kCapture);
    ReceiverProcess receiver({"--replay", capture, "--loop", "--time-scale", "20"});
    ASSERT_TRUE(receiver.Connect());
    EXPECT_EQ(receiver.ReadBytes(3 * kCapture.size()), kCapture + kCapture + kCapture);
}

TEST(Replay, RawReplayPassesEveryByteValueThroughTheTerminal) {
    // Bytes a cooked terminal would eat or change: interrupt, XON/XOFF, EOF, erase,
    // carriage returns and line feeds, NUL, the high half.
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    bytes += "\n\r\n\r";
    TempDir dir;
    const std::string capture = dir.File("binary.bin");
    TempDir::Write(capture, bytes + bytes);
    ReceiverProcess receiver({"--replay", capture, "--replay-raw", "--baud", "115200"});
    ASSERT_TRUE(receiver.Connect());
    EXPECT_EQ(receiver.ReadBytes(2 * bytes.size()), bytes + bytes);
}

TEST(Replay, CommandsAreReadButChangeNothing) {
    TempDir dir;
    const std::string capture = dir.File("capture.txt");
    TempDir::Write(capture, kCapture);
    ReceiverProcess receiver({"--replay", capture, "--loop", "--time-scale", "20"});
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(receiver.Send("$PSRF105,1*3E\r\n"));
    EXPECT_EQ(receiver.ReadBytes(2 * kCapture.size()), kCapture + kCapture);
}

} // namespace
