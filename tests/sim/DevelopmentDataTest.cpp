// $PSRF105 switches the receiver's development data: extra debug lines each epoch that
// the tool shows and logs but decodes as none of its sentences.

#include "NmeaLine.h"
#include "ReceivedEpoch.h"
#include "ReceiverProcess.h"

#include <gtest/gtest.h>

namespace {

// Lines in front of an epoch that are neither the version nor a decoded sentence.
int DebugLines(const ReceivedEpoch& e) {
    int n = 0;
    for (const NmeaLine& line : e.before) {
        const bool version = line.Id().find("FTXTQYM") != std::string::npos;
        const bool decoded = line.isSentence && line.Id().rfind("GP", 0) == 0;
        n += version || decoded ? 0 : 1;
    }
    return n;
}

TEST(DevelopmentData, OffByDefaultOnWithPsrf105OneOffWithZero) {
    ReceiverProcess receiver({"--seed", "61", "--time-scale", "50"});
    ASSERT_TRUE(receiver.Connect());
    for (int i = 0; i < 5; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(DebugLines(*e), 0);
    }

    ASSERT_TRUE(receiver.Send("$PSRF105,1*3E\r\n"));
    int epochsWithDebug = 0;
    for (int i = 0; i < 10; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        epochsWithDebug += DebugLines(*e) > 0 ? 1 : 0;
        for (const NmeaLine& line : e->before) {
            EXPECT_TRUE(line.endsWithCrLf) << line.raw;
            if (line.isSentence) {
                EXPECT_TRUE(line.checksumOk) << line.raw;
            }
        }
    }
    // The first epoch or two may have been written before the sentence arrived.
    EXPECT_GE(epochsWithDebug, 8);

    ASSERT_TRUE(receiver.Send("$PSRF105,0*3F\r\n"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ReceivedEpoch::Read(receiver).has_value());
    }
    for (int i = 0; i < 5; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(DebugLines(*e), 0);
    }
}

TEST(DevelopmentData, WrongChecksumSwitchesNothing) {
    ReceiverProcess receiver({"--seed", "62", "--time-scale", "50"});
    ASSERT_TRUE(receiver.Connect());
    ASSERT_TRUE(receiver.Send("$PSRF105,1*3F\r\n"));
    for (int i = 0; i < 10; ++i) {
        const auto e = ReceivedEpoch::Read(receiver);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(DebugLines(*e), 0);
    }
}

} // namespace
