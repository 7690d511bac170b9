#pragma once

#include "control/WholeLines.h"

#include <cstddef>
#include <string>
#include <string_view>

// A file written with plain write(2) calls and no buffering of its own, so that what
// has been written is in the file when another process looks.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    enum class Mode {
        Truncate,
        Append,
    };

    // False with a message in error when the file cannot be opened.
    bool Open(const std::string& path, Mode mode, std::string& error);
    bool IsOpen() const { return m_fd >= 0; }

    // Writes all of data; false (once reported, then silent) when the disk refuses.
    bool Write(std::string_view data);
    // Takes back the last bytes written; false (once reported, then silent) when the
    // file cannot be shortened.
    bool CutBack(std::size_t bytes);

    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    WholeLines m_lines; // what we have written, and where it may be taken back to
    bool m_failed = false;
    bool m_cutBackFailed = false;
};
