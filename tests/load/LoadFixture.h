#pragma once
// Shared set-up of the load and fault tests: a folder of the test's own holding the documents
// folder (where output logs go) and anything else the test writes, and the counts of live
// threads, handles and drawing objects before the test, which must be the same after it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class LoadFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files in the documents folder, read whole, by name (so in the order they were opened).
    std::vector<std::pair<std::string, std::string>> Logs() const;
    static std::string ReadAll(const std::string& path);
    // Nothing the test's sheet made is still alive.
    void ExpectNothingLeftBehind() const;
    // Handles UI messages for a while, as a user's pause does.
    static void Pump(int milliseconds);

    std::string m_dir;
    std::string m_docs;
    int m_nThreads = 0;
    int m_nHandles = 0;
    int m_nDrawingObjects = 0;
};
