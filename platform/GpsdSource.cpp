#include "GpsdSource.h"

#include "FileApi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The value of a JSON string member, or empty; gpsd's replies are flat enough for this.
std::string Member(const std::string& json, const std::string& key) {
    const std::string quoted = "\"" + key + "\":";
    const size_t at = json.find(quoted);
    if (at == std::string::npos)
        return {};
    size_t start = at + quoted.size();
    if (start < json.size() && json[start] == '"') {
        const size_t end = json.find('"', start + 1);
        return end == std::string::npos ? std::string() : json.substr(start + 1, end - start - 1);
    }
    const size_t end = json.find_first_of(",}", start);
    return json.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A device path cannot hold a quote or a backslash that would break the request.
bool Quotable(const std::string& text) {
    return text.find_first_of("\"\\") == std::string::npos;
}

} // namespace

std::string GpsdSource::WatchRequest(const std::string& device) {
    std::string request = R"(?WATCH={"enable":true,"nmea":true)";
    if (!device.empty())
        request += R"(,"device":")" + device + "\"";
    return request + "};\n";
}

std::shared_ptr<GpsdSource> GpsdSource::Open(const std::string& port, const std::string& name,
                                             const std::string& host, const std::string& service,
                                             const std::string& device) {
    if (!Quotable(device)) {
        ReportOpenFailure(port, name, "a device name cannot hold a quote or a backslash");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::string why;
    const int fd = Connect(host, service, why);
    if (fd < 0) {
        ReportOpenFailure(port, name, why + "; is gpsd running there?");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The request is far smaller than any socket buffer: a fresh connection takes it whole.
    const std::string request = WatchRequest(device);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        ReportOpenFailure(port, name, std::string("gpsd took no request: ") + std::strerror(errno));
        ::close(fd);
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    return std::shared_ptr<GpsdSource>(new GpsdSource(fd, name, device));
}

void GpsdSource::OnReply(const std::string& line) {
    const std::string type = Member(line, "class");
    if (type == "ERROR") {
        std::fprintf(stderr, "fixora: gpsd at %s: %s\n", Name().c_str(),
                     Member(line, "message").c_str());
    } else if (type == "DEVICE" && !m_device.empty() && Member(line, "path") == m_device &&
               Member(line, "activated") == "0") {
        std::fprintf(stderr, "fixora: gpsd at %s lost %s\n", Name().c_str(), m_device.c_str());
        m_deviceGone = true;
    }
}

ssize_t GpsdSource::ReadSome(void* buffer, size_t size) {
    std::lock_guard lock(m_mutex);
    while (m_ready.empty()) {
        if (m_deviceGone)
            return 0;
        char chunk[4096];
        const ssize_t n = ::recv(Fd(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0)
            return n; // the end of gpsd's stream, or errno (EAGAIN: nothing yet)
        m_partial.append(chunk, static_cast<size_t>(n));
        // gpsd ends each reply and each sentence with CR LF and sends it whole; the
        // sentences pass as they came, the replies go nowhere but OnReply.
        size_t start = 0;
        for (size_t end; (end = m_partial.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (m_partial[start] == '{')
                OnReply(m_partial.substr(start, end + 1 - start));
            else
                m_ready.append(m_partial, start, end + 1 - start);
        }
        m_partial.erase(0, start);
        // Bytes that are no reply pass on without waiting for a line end that may not come.
        if (!m_partial.empty() && (m_partial.front() != '{' || m_partial.size() > kMaxReply)) {
            m_ready += m_partial;
            m_partial.clear();
        }
    }
    const size_t n = std::min(size, m_ready.size());
    std::memcpy(buffer, m_ready.data(), n);
    m_ready.erase(0, n);
    return static_cast<ssize_t>(n);
}

bool GpsdSource::HasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_ready.empty() || m_deviceGone;
}

std::string GpsdSource::RefusesWrites() const {
    return "gpsd passes no commands from its clients to a receiver; to send them, stop gpsd "
           "and open the device itself, or serve the device with a serial server and use "
           "tcp://HOST:PORT";
}

void GpsdSource::Flush(bool input, bool output) {
    ByteSource::Flush(input, output);
    std::lock_guard lock(m_mutex);
    if (input) {
        m_ready.clear();
        m_partial.clear();
    }
}
