#include "support/TestEnv.h"

#include "platform/MessageBox.h"
#include "platform/UiThread.h"

#include <chrono>
#include <fstream>

namespace {
std::mutex g_mutex;
std::vector<std::string> g_messages;
} // namespace

void TestEnv::SetUp() {
    InstallRecordingMessageSink();
}

void InstallRecordingMessageSink() {
    SetMessageBoxSink([](const CString& text, UINT) {
        RecordMessage(text.ToUtf8());
        return IDOK;
    });
}

void RecordMessage(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.push_back(text);
}

std::vector<std::string> ShownMessages() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_messages;
}

void ClearMessages() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.clear();
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The answer that ended the wait is the one returned: a predicate may act as well as look
    // (send a line again until it shows), and asking it once more would act once more.
    bool met = false;
    UiThread::PumpUntil([&] {
        met = pred();
        return met || std::chrono::steady_clock::now() > deadline;
    });
    return met;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    return lines;
}
