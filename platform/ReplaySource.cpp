#include "ReplaySource.h"

#include "FileApi.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long long kDayMs = 24LL * 3600 * 1000;
constexpr long long kDefaultGapMs = 1000;
constexpr long long kLongestGapMs = 60 * 1000;
constexpr size_t kLargestCapture = 512u << 20;

// The sentence type after a "$xx" talker, when the line is one.
std::string SentenceType(const std::string& line) {
    if (line.size() < 7 || line[0] != '$')
        return {};
    return line.substr(3, 3);
}

} // namespace

long long ReplaySource::EpochTime(const std::string& line) {
    const std::string type = SentenceType(line);
    if (type != "GGA" && type != "RMC")
        return -1;
    const size_t comma = line.find(',');
    if (comma == std::string::npos || line.size() < comma + 7)
        return -1;
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(line.c_str() + comma + 1, "%2d%2d%lf", &h, &m, &s) != 3 || h > 23 || m > 59 ||
        s < 0 || s >= 61)
        return -1;
    return (h * 3600LL + m * 60LL) * 1000 + std::llround(s * 1000);
}

std::vector<ReplaySource::Epoch> ReplaySource::Epochs(const std::string& capture) {
    std::vector<Epoch> epochs;
    long long epochTime = -1; // of the epoch being filled
    // Lines end at a CR (with an LF after it, perhaps) or at a bare LF.
    for (size_t start = 0; start < capture.size();) {
        size_t end = capture.find_first_of("\r\n", start);
        std::string line, ending;
        if (end == std::string::npos) {
            line = capture.substr(start);
            start = capture.size();
        } else {
            line = capture.substr(start, end - start);
            const bool crlf =
                capture[end] == '\r' && end + 1 < capture.size() && capture[end + 1] == '\n';
            ending = capture[end] == '\n' ? "\r\n" : crlf ? "\r\n" : "\r";
            start = end + (crlf ? 2 : 1);
        }
        const long long time = EpochTime(line);
        if (epochs.empty()) {
            epochs.push_back({0, {}});
        } else if (time >= 0 && epochTime >= 0 && time != epochTime) {
            // Past midnight the time of day starts again.
            long long gap = (time - epochTime + kDayMs) % kDayMs;
            if (gap <= 0 || gap > kLongestGapMs)
                gap = kDefaultGapMs;
            epochs.push_back({gap, {}});
        }
        if (time >= 0)
            epochTime = time;
        epochs.back().bytes += line + ending;
    }
    // Without a single time, one line a second would take hours: the file plays as a whole.
    return epochs;
}

std::shared_ptr<ReplaySource> ReplaySource::Open(const std::string& port, const std::string& name,
                                                 const std::string& file, bool loop, double speed) {
    // Only a plain file is read, and its size is known first: a named pipe would hold the
    // window until a writer came, and a device such as /dev/zero never ends.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        ReportOpenFailure(port, name, file + ": " + std::strerror(errno));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kLargestCapture) {
        ReportOpenFailure(port, name,
                          file + (S_ISREG(st.st_mode) ? " is larger than 512 MiB"
                                                      : " is no plain file, so no capture"));
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        ReportOpenFailure(port, name, file + ": " + std::strerror(errno));
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string capture = text.str();
    int fds[2];
    // A socket pair rather than a pipe: the feeder's send cannot raise SIGPIPE, and a
    // shutdown wakes it from a full buffer at the close.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        ReportOpenFailure(port, name, std::strerror(errno));
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    ::shutdown(fds[0], SHUT_WR);
    // Non-blocking on the reading side only, as every source is; the feeder blocks when the
    // reader falls behind.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return std::shared_ptr<ReplaySource>(
        new ReplaySource(fds[0], fds[1], name, file, Epochs(capture), loop, speed));
}

ReplaySource::ReplaySource(int fd, int feedFd, std::string name, std::string file,
                           std::vector<Epoch> epochs, bool loop, double speed)
    : ByteSource(fd, std::move(name)), m_feedFd(feedFd), m_file(std::move(file)),
      m_epochs(std::move(epochs)), m_loop(loop), m_speed(speed) {
    m_feeder = std::thread([this] { Feed(); });
}

ReplaySource::~ReplaySource() {
    Release();
    if (m_feeder.joinable())
        m_feeder.join();
    ::close(m_feedFd);
}

void ReplaySource::Release() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopChanged.notify_all();
    ::shutdown(m_feedFd, SHUT_RDWR);
}

std::string ReplaySource::RefusesWrites() const {
    return "a replayed capture cannot answer commands";
}

bool ReplaySource::Pause(long long ms) {
    std::unique_lock lock(m_stopMutex);
    const auto wait = std::chrono::microseconds(static_cast<long long>(ms * 1000 / m_speed));
    return !m_stopChanged.wait_for(lock, wait, [this] { return m_stop; });
}

void ReplaySource::Feed() {
    do {
        for (const Epoch& epoch : m_epochs) {
            if (!Pause(epoch.delayMs))
                return;
            for (size_t sent = 0; sent < epoch.bytes.size();) {
                const ssize_t n = ::send(m_feedFd, epoch.bytes.data() + sent,
                                         epoch.bytes.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                sent += static_cast<size_t>(n);
            }
        }
    } while (m_loop && !m_epochs.empty() && Pause(kDefaultGapMs));
    if (!m_loop)
        std::fprintf(stderr, "fixora: the capture %s has been played to its end\n", m_file.c_str());
}
