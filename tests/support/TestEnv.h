#pragma once
// Shared test set-up: message boxes are recorded instead of shown, and each test starts with
// no recorded message and no beep.
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

class TestEnv : public ::testing::Environment {
public:
    void SetUp() override;
};

// Messages shown since the last ClearMessages(), as UTF-8.
std::vector<std::string> ShownMessages();
void ClearMessages();
// The sink every test starts with: records the message and answers at once.
void InstallRecordingMessageSink();
// Records a message as shown, for a sink of a test's own.
void RecordMessage(const std::string& text);
// The lines of a file, without their line feeds (a CR before one stays); none for a file that
// cannot be read.
std::vector<std::string> FileLines(const std::string& path);
// Waits (handling UI messages) until pred is true or the time runs out; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
