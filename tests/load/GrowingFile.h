#pragma once
// Follows a file another thread is still writing, such as an output log during a flood, and
// counts its lines as they arrive without reading it again from the start.
#include <cstddef>
#include <fstream>
#include <string>

class GrowingFile {
public:
    // The file is the one file in folder, once it exists.
    explicit GrowingFile(std::string folder) : m_folder(std::move(folder)) {}
    // Line feeds written so far.
    size_t Lines();
    size_t Bytes() const { return m_nBytes; }

private:
    std::string m_folder;
    std::ifstream m_file;
    size_t m_nLines = 0;
    size_t m_nBytes = 0;
};
