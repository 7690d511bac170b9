/*
 * Writes straight to a descriptor and can take back the tail of what it wrote. Open() comes first;
 * Write() and CutBack() then keep m_lines in step with the file, and it supplies the size to cut
 * back to. Each kind of failure is printed once per object.
 */
#include "OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool OutputFile::Open(const std::string& path, Mode mode, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    // Counting starts at the file's present end, which in append mode is after the earlier
    // content. A pipe cannot seek, and the failed call counts as 0.
    m_lines.Begin(std::max<off_t>(0, ::lseek(m_fd, 0, SEEK_END)));
    return true;
}

// The kernel may accept only part of the data, so the loop goes on with the rest. With no file
// open it does nothing and returns true.
bool OutputFile::Write(std::string_view data) {
    while (!data.empty() && m_fd >= 0) {
        const ssize_t n = ::write(m_fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (!m_failed) {
                std::fprintf(stderr, "fixora-receiver: writing %s failed: %s\n", m_path.c_str(),
                             std::strerror(errno));
            }
            m_failed = true;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        // Each write is whole as far as the file knows; the channel takes back a line its
        // listener left unread.
        m_lines.Wrote(static_cast<std::size_t>(n), true);
    }
    return true;
}

bool OutputFile::CutBack(std::size_t bytes) {
    if (m_fd < 0 || bytes == 0) {
        return true;
    }
    m_lines.Unwrite(bytes);
    const bool cut = m_lines.CutBack([this](std::int64_t size) {
        const auto at = static_cast<off_t>(size);
        // Shortening does not move the write position; without the seek, the next write in
        // truncate mode would leave a gap of zero bytes.
        return ::ftruncate(m_fd, at) == 0 && ::lseek(m_fd, at, SEEK_SET) == at;
    });
    if (!cut) {
        // A pipe or device cannot be shortened: it keeps what was written, once said.
        if (!m_cutBackFailed) {
            std::fprintf(stderr,
                         "fixora-receiver: cannot take back bytes from %s (%s): it holds the "
                         "heads of lines that a leaving listener did not read whole\n",
                         m_path.c_str(), std::strerror(errno));
        }
        m_cutBackFailed = true;
        return false;
    }
    return true;
}
