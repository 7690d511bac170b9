#include "tools/ttff/StartLogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool StartLogFile::Read(const std::string& path, std::string& content, std::string& error) {
    // Without waiting: a FIFO without a writer must not hang the open before it is refused.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    const std::string tooLarge = "larger than " + std::to_string(kMaxBytes / (1024 * 1024)) +
                                 " MiB, too large for a start-test log";
    if (st.st_size > kMaxBytes) {
        error = tooLarge;
        return false;
    }
    content.clear();
    content.reserve(static_cast<size_t>(st.st_size));
    // The size is read again as it goes: a file that grows while it is read is bounded too.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n > 0) {
            if (static_cast<long long>(content.size()) + n > kMaxBytes) {
                error = tooLarge;
                return false;
            }
            content.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
    std::string_view rest(content);
    for (int line = 1; !rest.empty(); ++line) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        if (end > kMaxLineBytes) {
            error = "line " + std::to_string(line) + " is longer than " +
                    std::to_string(kMaxLineBytes) + " bytes, too long for a start-test log";
            return false;
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return true;
}
