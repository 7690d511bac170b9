/*
 * SetUp points the documents folder into a fresh temporary folder and then records the live
 * counts, which ExpectNothingLeftBehind compares with the counts at the time of its call. A test
 * therefore calls it after its sheet has closed, and TearDown resets the settings and deletes the
 * folder.
 */
#include "load/LoadFixture.h"

#include "support/TestEnv.h"

#include "platform/FileApi.h"
#include "platform/FixoraConfig.h"
#include "platform/GdiApi.h"
#include "platform/ThreadApi.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>

namespace fs = std::filesystem;

void LoadFixture::SetUp() {
    ClearMessages();
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/fixora-load-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_docs = m_dir + "/docs";
    fs::create_directory(m_docs);
    FixoraConfig::Instance().SetDocumentsFolder(m_docs);
    m_nThreads = LiveThreadCount();
    m_nHandles = LiveHandleCount();
    m_nDrawingObjects = GdiLiveObjectCount();
}

void LoadFixture::TearDown() {
    FixoraConfig::Instance().SetDocumentsFolder("");
    FixoraConfig::Instance().SetPortDevice("COM4:", "");
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

std::string LoadFixture::ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::pair<std::string, std::string>> LoadFixture::Logs() const {
    std::vector<std::pair<std::string, std::string>> logs;
    for (const auto& e : fs::directory_iterator(m_docs))
        logs.emplace_back(e.path().filename().string(), ReadAll(e.path().string()));
    // Directory iteration has no set order, so sorting makes logs[0] the lowest name.
    std::sort(logs.begin(), logs.end());
    return logs;
}

void LoadFixture::ExpectNothingLeftBehind() const {
    EXPECT_EQ(LiveThreadCount(), m_nThreads) << "reader threads left running";
    EXPECT_EQ(LiveHandleCount(), m_nHandles) << "handles left open";
    EXPECT_EQ(GdiLiveObjectCount(), m_nDrawingObjects) << "drawing objects left undeleted";
}

void LoadFixture::Pump(int milliseconds) {
    // The condition never holds, so the wait runs its full time.
    WaitUntil([] { return false; }, milliseconds);
}
