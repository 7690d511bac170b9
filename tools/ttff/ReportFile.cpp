#include "tools/ttff/ReportFile.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How often a waiting write looks at the signal count, in case the signal came just before
// poll began waiting.
constexpr int kLookMs = 100;

// Devices and the process's own descriptors (/dev/stdout, /proc/self/fd/1) are written
// directly even where they lead to a regular file: that file is the caller's (a shell's
// redirection) and must stay the one the caller holds open.
bool IsSpecialName(const std::string& path) {
    return path.starts_with("/dev/") || path.starts_with("/proc/");
}

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    bool operator==(const Identity& other) const {
        if (exists != other.exists)
            return false;
        return exists ? device == other.device && inode == other.inode : path == other.path;
    }
};

Identity IdentityOf(const std::string& path) {
    Identity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    // The folders that exist are resolved too, so that a link to the folder is the folder.
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    id.path = (ec ? absolute : resolved).string();
    return id;
}

} // namespace

ReportFile::ReportFile(const char* program, const std::atomic<int>& signals)
    : m_program(program), m_signals(signals), m_allowedSignals(signals.load()) {}

ReportFile::~ReportFile() {
    if (m_stream)
        std::fclose(m_stream);
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool ReportFile::Fail(const std::string& reason) {
    if (!m_failed)
        std::fprintf(stderr, "%s: cannot write %s: %s\n", m_program, m_path.c_str(),
                     reason.c_str());
    m_failed = true;
    return false;
}

bool ReportFile::Open(const std::string& path) {
    m_path = path;
    m_rows.Begin(0); // a new file, or one emptied: both the temporary and the direct one
    m_allowedSignals = m_signals.load();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return Fail(std::strerror(errno));
    if (exists && S_ISDIR(st.st_mode))
        return Fail(std::strerror(EISDIR));
    if (IsSpecialName(path) || (exists && !S_ISREG(st.st_mode))) {
        // Opened without waiting, so that a FIFO nobody reads fails here instead of hanging
        // the campaign before its first start; the descriptor stays non-blocking so that a
        // write can wait for its reader with a limit and give up on a signal.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
        return m_fd >= 0 || Fail(std::strerror(errno));
    }
    // The old file is replaced only at the rename, but a file the user may not write is not
    // replaced behind the user's back either.
    if (exists && ::access(path.c_str(), W_OK) != 0)
        return Fail(std::strerror(errno));
    m_target = path;
    mode_t mode = 0;
    if (exists) {
        // A symbolic link keeps pointing at the report: the file it names is the one replaced.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real) {
            m_target = real;
            std::free(real);
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0644 & ~mask;
    }
    const fs::path target(m_target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return Fail(std::strerror(errno));
    m_temporary = name;
    ::fchmod(m_fd, mode);
    return true;
}

bool ReportFile::WriteAll(const char* data, size_t size) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point waitingSince{};
    bool waiting = false;
    while (size > 0) {
        if (m_signals.load() != m_allowedSignals) {
            m_gaveUpOnSignal = true;
            return Fail("given up on a signal");
        }
        const ssize_t n = ::write(m_fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            waiting = false;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Clock::time_point now = Clock::now();
            if (!waiting) {
                waiting = true;
                waitingSince = now;
            } else if (now - waitingSince >= std::chrono::milliseconds(kStallMs)) {
                return Fail("nothing was taken for " + std::to_string(kStallMs / 1000) + " s");
            }
            pollfd ready{m_fd, POLLOUT, 0};
            if (::poll(&ready, 1, kLookMs) < 0 && errno != EINTR)
                return Fail(std::strerror(errno));
            continue;
        }
        return Fail(std::strerror(n < 0 ? errno : ENOSPC));
    }
    return true;
}

bool ReportFile::Write(std::string_view text) {
    if (m_fd < 0)
        return !m_failed;
    if (m_failed)
        return false;
    if (WriteAll(text.data(), text.size())) {
        m_rows.Wrote(text.size(), true);
        return true;
    }
    // What went in of a text that did not go in whole is taken back, so that a full disk
    // leaves whole rows; a FIFO or a terminal cannot take it back.
    m_rows.Broke();
    m_rows.CutBack([this](std::int64_t size) {
        return ::ftruncate(m_fd, size) == 0 && ::lseek(m_fd, size, SEEK_SET) >= 0;
    });
    return false;
}

std::FILE* ReportFile::Stream() {
    if (!m_stream && m_fd >= 0) {
        cookie_io_functions_t io{};
        io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
            // Nothing was copied when the write failed: the stream's error flag says so.
            return static_cast<ReportFile*>(cookie)->Write(std::string_view(data, size))
                       ? static_cast<ssize_t>(size)
                       : 0;
        };
        m_stream = ::fopencookie(this, "w", io);
        if (!m_stream)
            Fail(std::strerror(errno));
    }
    return m_stream;
}

bool ReportFile::Publish() {
    if (m_temporary.empty() || m_failed)
        return !m_failed;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return Fail(std::strerror(errno));
    m_temporary.clear();
    return true;
}

bool ReportFile::Close() {
    if (m_stream) {
        if (std::fflush(m_stream) != 0 && !m_failed)
            Fail(std::strerror(errno));
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_fd < 0)
        return !m_failed;
    bool ok = !m_failed;
    // On the disk before it takes the old file's place: a crash then leaves one or the other.
    if (ok && !m_temporary.empty() && ::fsync(m_fd) != 0)
        ok = Fail(std::strerror(errno));
    if (::close(m_fd) != 0 && ok)
        ok = Fail(std::strerror(errno));
    m_fd = -1;
    if (!m_temporary.empty()) {
        if (ok && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            ok = Fail(std::strerror(errno));
        if (!ok) {
            ::unlink(m_temporary.c_str());
            std::fprintf(stderr, "%s: %s %s\n", m_program, m_path.c_str(),
                         ::access(m_target.c_str(), F_OK) == 0 ? "is left as it was"
                                                               : "is not written");
        }
        m_temporary.clear();
    }
    return ok;
}

std::string ReportFile::NameClash(const std::vector<std::pair<std::string, std::string>>& outputs,
                                  const std::vector<std::string>& inputs) {
    std::vector<Identity> ids;
    ids.reserve(outputs.size());
    for (const auto& output : outputs)
        ids.push_back(IdentityOf(output.second));
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (ids[i] == ids[j])
                return "--" + outputs[i].first + " and --" + outputs[j].first +
                       " name the same file, " + outputs[j].second;
        }
        for (const std::string& input : inputs) {
            if (ids[i] == IdentityOf(input))
                return "--" + outputs[i].first + " " + outputs[i].second +
                       " is an input; it would be overwritten";
        }
    }
    return "";
}
