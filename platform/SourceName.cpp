/*
 * Splits the text that names a source into a kind and its parts, then hands those parts to the
 * opener for that kind. Parse only looks at the text and touches no device or network, so a name
 * can be checked without opening anything. Open runs Parse first and reports a bad name itself;
 * later failures are left to the chosen opener.
 */
#include "SourceName.h"

#include "FailureReason.h"
#include "FileApi.h"
#include "GpsdSource.h"
#include "ReplaySource.h"
#include "SerialPort.h"
#include "TcpSource.h"
#include "UdpSource.h"

#include <cstdlib>

namespace {

bool IsPortNumber(const std::string& text) {
    // Five digits at most keep strtol far from overflow; 65536 gets past this test and is refused
    // by the range below, as is 0.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n >= 1 && n <= 65535;
}

// "HOST:PORT", "[::1]:PORT", ":PORT" or "HOST" into its parts; false when the brackets do not
// close or a port is not a number.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
    host.clear();
    port.clear();
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        // For "[::1]:4001" the bracket closes at 4, so host is "::1" and rest is ":4001". The rest
        // keeps its colon, which tells a missing port (rest empty) from an empty one (":").
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
    } else {
        const size_t colon = text.rfind(':');
        // More than one colon without brackets is an IPv6 address with no port.
        if (colon != std::string::npos && text.find(':') == colon) {
            // The first and last colon are the same one here. "::1" has two, so it falls to the
            // branch below and becomes the host whole.
            host = text.substr(0, colon);
            rest = text.substr(colon);
        } else {
            host = text;
        }
    }
    // "HOST:" arrives as ":" and is refused, since an empty port is not a number. Without a colon,
    // port stays empty and the caller decides whether that will do.
    if (!rest.empty()) {
        port = rest.substr(1);
        if (!IsPortNumber(port))
            return false;
    }
    return true;
}

} // namespace

bool SourceName::HasScheme(const std::string& text) {
    const size_t colon = text.find("://");
    return colon != std::string::npos && colon > 0 &&
           text.find('/') > colon; // "./a://b" is a file name
}

bool SourceName::Parse(const std::string& text, SourceName& name, std::string& error) {
    // Parts left from an earlier use are cleared. After a false return some parts may already be
    // filled in, so name is to be used only after true.
    name = SourceName();
    if (!HasScheme(text)) {
        if (text.empty() || text.front() != '/') {
            error = "a device must be an absolute path (/dev/...), or give tcp://HOST:PORT, "
                    "udp://[HOST]:PORT or gpsd://[HOST[:PORT]][/DEVICE]";
            return false;
        }
        name.kind = Kind::Device;
        name.path = text;
        return true;
    }
    const size_t sep = text.find("://");
    const std::string scheme = text.substr(0, sep);
    const std::string rest = text.substr(sep + 3);
    if (scheme == "tcp") {
        name.kind = Kind::Tcp;
        if (!SplitHostPort(rest, name.host, name.port) || name.host.empty() || name.port.empty()) {
            error = "expected tcp://HOST:PORT, such as tcp://127.0.0.1:4001";
            return false;
        }
        return true;
    }
    if (scheme == "udp") {
        name.kind = Kind::Udp;
        // "udp://10110" names the port alone.
        if (IsPortNumber(rest)) {
            // SplitHostPort would take a bare number for a host without a port, and the name would
            // be refused.
            name.port = rest;
            return true;
        }
        if (!SplitHostPort(rest, name.host, name.port) || name.port.empty()) {
            error = "expected udp://[HOST]:PORT, such as udp://:10110";
            return false;
        }
        return true;
    }
    if (scheme == "gpsd") {
        name.kind = Kind::Gpsd;
        const size_t slash = rest.find('/');
        // "localhost:2947/dev/ttyUSB0" has its first slash at 14: the authority is
        // "localhost:2947" and the path "/dev/ttyUSB0". With no slash, substr up to npos takes the
        // whole rest and path stays empty.
        const std::string authority = rest.substr(0, slash);
        if (slash != std::string::npos)
            name.path = rest.substr(slash);
        // A lone "/" promises a device and names none, so it is refused; an empty authority is
        // accepted and gets both defaults below.
        if (!SplitHostPort(authority, name.host, name.port) || name.path == "/") {
            error =
                "expected gpsd://[HOST[:PORT]][/DEVICE], such as gpsd://localhost:2947/dev/ttyUSB0";
            return false;
        }
        if (name.host.empty())
            name.host = kGpsdDefaultHost;
        if (name.port.empty())
            name.port = kGpsdDefaultPort;
        return true;
    }
    if (scheme == "replay") {
        name.kind = Kind::Replay;
        const size_t query = rest.find('?');
        // The first '?' ends the path, so a file with one in its name cannot be given.
        name.path = rest.substr(0, query);
        if (name.path.empty() || name.path.front() != '/') {
            error = "expected replay:///FILE with an absolute path";
            return false;
        }
        if (query == std::string::npos)
            return true;
        std::string options = rest.substr(query + 1);
        // For "loop&speed=2" the options are cut at 0 to 4 and 5 to 12; start then becomes 13,
        // past the size of 12, and the loop ends. Empty options, as after a trailing '&', are
        // skipped.
        for (size_t start = 0; start <= options.size();) {
            size_t end = options.find('&', start);
            if (end == std::string::npos)
                end = options.size();
            const std::string option = options.substr(start, end - start);
            if (option == "loop") {
                name.loop = true;
            } else if (option.starts_with("speed=")) {
                char* tail = nullptr;
                name.speed = std::strtod(option.c_str() + 6, &tail);
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused too. "speed=" gives 0 and fails the range; "speed=2x" stops at the x and
                // fails the tail test.
                if (*tail != 0 || !(name.speed >= 0.01 && name.speed <= 1000)) {
                    error = "the replay speed must be a number from 0.01 to 1000";
                    return false;
                }
            } else if (!option.empty()) {
                error = "unknown replay option '" + option + "' (known: loop, speed=X)";
                return false;
            }
            start = end + 1;
        }
        return true;
    }
    error = "unknown source '" + scheme + "://' (known: tcp://, udp://, gpsd://)";
    return false;
}

std::shared_ptr<ByteSource> SourceName::Open(const std::string& port, const std::string& text) {
    SourceName name;
    std::string error;
    if (!Parse(text, name, error)) {
        FailureReason::Report("cannot open " + (port == text ? port : port + " (" + text + ")") +
                              ": " + error);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    switch (name.kind) {
    case Kind::Device:
        return SerialPort::Open(port, name.path);
    case Kind::Tcp:
        return TcpSource::Open(port, text, name.host, name.port);
    case Kind::Udp:
        return UdpSource::Open(port, text, name.host, name.port);
    case Kind::Gpsd:
        return GpsdSource::Open(port, text, name.host, name.port, name.path);
    case Kind::Replay:
        return ReplaySource::Open(port, text, name.path, name.loop, name.speed);
    }
    // Each Kind has returned above; this only gives the function a value on its last path.
    return nullptr;
}
