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

bool OutputFile::open(const std::string& path, Mode mode, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    m_size = static_cast<std::size_t>(std::max<off_t>(0, ::lseek(m_fd, 0, SEEK_END)));
    return true;
}

bool OutputFile::write(std::string_view data) {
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
        m_size += static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::cutBack(std::size_t bytes) {
    if (m_fd < 0 || bytes == 0) {
        return true;
    }
    m_size -= std::min(bytes, m_size);
    const auto size = static_cast<off_t>(m_size);
    if (::ftruncate(m_fd, size) != 0 || ::lseek(m_fd, size, SEEK_SET) != size) {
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
