/*
 * Creates a uniquely named directory for a test, deletes the whole tree when the object dies, and
 * reads or writes files byte for byte.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
    char name[] = "/tmp/fixora-sim-test-XXXXXX";
    if (::mkdtemp(name) != nullptr) {
        m_path = name;
    }
}

TempDir::~TempDir() {
    // The path stays empty when mkdtemp fails, and then there is nothing to remove.
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string TempDir::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempDir::Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
