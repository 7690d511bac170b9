/*
 * Starts the receiver with its standard output on a pipe and its standard error in a temporary
 * file, then exchanges bytes with it over the terminal whose path it prints first. The constructor
 * must obtain that path before Connect can open the terminal, and Send and the reading methods
 * need that connection. Terminal input passes through Fill into m_buffer, from which ReadLine,
 * ReadBytes and Drain take their share. Exit handling rests on Running, which records the status
 * that WaitForExit and Stop return.
 */
#include "ReceiverProcess.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as no limit at all.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

std::string ReceiverProcess::BinaryPath() {
    return FIXORA_BINARY_DIR "/sim/fixora-receiver";
}

// Failures are not thrown: each early return leaves m_ptyPath empty, so Started() is false, and
// the destructor cleans up whatever was already set.
ReceiverProcess::ReceiverProcess(const std::vector<std::string>& args) {
    char stderrTemplate[] = "/tmp/fixora-receiver-stderr-XXXXXX";
    const int errFd = ::mkstemp(stderrTemplate);
    if (errFd < 0) {
        return;
    }
    m_stderrPath = stderrTemplate;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(errFd);
        return;
    }
    std::vector<std::string> argv{BinaryPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The parent closes its own copy of out[1] after this; while it held one, reading the pipe
    // would not reach an end when the receiver exits.
    m_pid = ChildProcess::Spawn(argv, ChildProcess::Stream::Inherited(),
                                ChildProcess::Stream::Descriptor(out[1]),
                                ChildProcess::Stream::Descriptor(errFd));
    ::close(out[1]);
    ::close(errFd);
    if (m_pid < 0) {
        ::close(out[0]);
        return;
    }
    m_stdout = out[0];

    // The first line on standard output is the terminal's path.
    const auto deadline = Clock::now() + kDefaultWait;
    std::string first;
    while (first.find('\n') == std::string::npos) {
        pollfd p{m_stdout, POLLIN, 0};
        if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) {
            return;
        }
        char c[256];
        const ssize_t n = ::read(m_stdout, c, sizeof c);
        if (n <= 0) {
            return;
        }
        first.append(c, static_cast<std::size_t>(n));
    }
    // A read may bring more than the first line. From "/dev/pts/5\nabc" the path is "/dev/pts/5",
    // and "abc" is kept for RemainingOutput.
    m_ptyPath = first.substr(0, first.find('\n'));
    m_stdoutRest = first.substr(first.find('\n') + 1);
}

ReceiverProcess::~ReceiverProcess() {
    Disconnect();
    // SIGTERM gets three seconds; a negative result means the receiver has not ended, and SIGKILL
    // follows.
    if (m_pid > 0 && Stop(SIGTERM, Ms(3'000)) < 0) {
        Stop(SIGKILL);
    }
    if (m_stdout >= 0) {
        ::close(m_stdout);
    }
    if (!m_stderrPath.empty()) {
        ::unlink(m_stderrPath.c_str());
    }
}

bool ReceiverProcess::Connect() {
    if (m_ptyPath.empty()) {
        return false;
    }
    // O_NOCTTY keeps this terminal from becoming the test's controlling terminal. Clearing the
    // buffer drops bytes left from an earlier connection.
    m_pty = ::open(m_ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    m_buffer.clear();
    return m_pty >= 0;
}

void ReceiverProcess::Disconnect() {
    if (m_pty >= 0) {
        ::close(m_pty);
        m_pty = -1;
    }
}

// A write may take only part of the bytes: if 10 of 15 go out, the next pass sends the other 5.
// False can therefore follow a partial send.
bool ReceiverProcess::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_pty, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Does at most one read, of no more than most bytes or 4096. False means the deadline came, the
// terminal is closed, or the read gave nothing.
bool ReceiverProcess::Fill(Clock::time_point deadline, std::size_t most) {
    if (m_pty < 0) {
        return false;
    }
    pollfd p{m_pty, POLLIN, 0};
    if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0 || (p.revents & POLLIN) == 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(m_pty, chunk, std::min(most, sizeof chunk));
    if (n <= 0) {
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Looks in the buffer before reading, since one Fill can bring several lines. A partial line stays
// buffered at the deadline for the next call.
std::optional<std::string> ReceiverProcess::ReadLine(Ms wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end + 1);
            m_buffer.erase(0, end + 1);
            return line;
        }
        if (!Fill(deadline)) {
            return std::nullopt;
        }
    }
}

std::string ReceiverProcess::ReadBytes(std::size_t count, Ms wait) {
    const auto deadline = Clock::now() + wait;
    // Asks only for what is missing: with 30 of 100 bytes buffered, Fill may read 70, so later
    // bytes stay in the terminal.
    while (m_buffer.size() < count && Fill(deadline, count - m_buffer.size())) {
    }
    std::string bytes = m_buffer.substr(0, count);
    m_buffer.erase(0, bytes.size());
    return bytes;
}

std::string ReceiverProcess::Drain(Ms wait) {
    const auto deadline = Clock::now() + wait;
    while (Fill(deadline)) {
    }
    std::string bytes;
    bytes.swap(m_buffer);
    return bytes;
}

bool ReceiverProcess::Running() {
    // Once a status is recorded it is answered from here, without waiting on the ended child
    // again.
    if (m_pid <= 0 || m_exitStatus >= 0) {
        return false;
    }
    m_exitStatus = ChildProcess::WaitFor(m_pid, Ms(0));
    return m_exitStatus < 0;
}

int ReceiverProcess::WaitForExit(Ms wait) {
    const auto deadline = Clock::now() + wait;
    while (Running()) {
        if (Clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(Ms(5));
    }
    return m_exitStatus;
}

int ReceiverProcess::Stop(int signal, Ms wait) {
    // The signal is sent only while the child runs, as the process ID may be reused after it has
    // ended.
    if (Running()) {
        ::kill(m_pid, signal);
    }
    return WaitForExit(wait);
}

std::string ReceiverProcess::ErrorOutput() const {
    std::string text;
    std::ifstream in(m_stderrPath, std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text;
}

bool ReceiverProcess::WaitForError(std::string_view text, std::size_t times, Ms wait) const {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        const std::string errors = ErrorOutput();
        std::size_t found = 0;
        // Matches do not overlap: "aa" occurs twice in "aaaa", at 0 and 2. The file is read afresh
        // on each round, so earlier matches count too.
        for (std::size_t at = errors.find(text); at != std::string::npos;
             at = errors.find(text, at + text.size())) {
            ++found;
        }
        if (found >= times) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(Ms(5));
    }
}

// Stops at the pipe's end or the deadline. The text stays in m_stdoutRest, so a second call
// returns it again with anything new added.
std::string ReceiverProcess::RemainingOutput(Ms wait) {
    const auto deadline = Clock::now() + wait;
    while (m_stdout >= 0) {
        pollfd p{m_stdout, POLLIN, 0};
        if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) {
            break;
        }
        char chunk[1024];
        const ssize_t n = ::read(m_stdout, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        m_stdoutRest.append(chunk, static_cast<std::size_t>(n));
    }
    return m_stdoutRest;
}
