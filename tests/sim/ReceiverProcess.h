#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Runs fixora-receiver as a child process and talks to it over its pseudo-terminal,
// as the tool does. Every wait has a deadline, so a broken receiver fails a test
// instead of hanging it.
class ReceiverProcess {
public:
    using Ms = std::chrono::milliseconds;
    static constexpr Ms kDefaultWait{10'000};

    static std::string BinaryPath();

    explicit ReceiverProcess(const std::vector<std::string>& args);
    ~ReceiverProcess();
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    // True once the receiver has printed its terminal's path.
    bool Started() const { return !m_ptyPath.empty(); }
    const std::string& PtyPath() const { return m_ptyPath; }

    bool Connect();
    void Disconnect();
    bool Send(std::string_view bytes);

    // The next line with its ending ("\n" closes a line), or empty at the deadline.
    std::optional<std::string> ReadLine(Ms wait = kDefaultWait);
    // Lines up to and including the first for which stop is true; empty if none came.
    template <typename StopAt>
    std::vector<std::string> ReadUntil(StopAt stop, Ms wait = kDefaultWait);
    // Exactly count bytes, or fewer at the deadline. Reads no more than that from the
    // terminal, so a listener that closes next has read exactly these.
    std::string ReadBytes(std::size_t count, Ms wait = kDefaultWait);
    // Whatever arrives within wait.
    std::string Drain(Ms wait);

    // Sends signal (SIGTERM by default) and returns the exit status, -1 if it did not end.
    int Stop(int signal = 15, Ms wait = kDefaultWait);
    // The exit status once the receiver ends by itself, -1 if it does not within wait.
    int WaitForExit(Ms wait = kDefaultWait);
    bool Running();

    // What the receiver wrote on standard error so far.
    std::string ErrorOutput() const;
    // Waits until standard error holds text at least times times (with --verbose, a
    // note says when the receiver has seen a listener come or go).
    bool WaitForError(std::string_view text, std::size_t times = 1, Ms wait = kDefaultWait) const;
    // Its standard output after the first line, up to its end (once the receiver exits).
    std::string RemainingOutput(Ms wait = kDefaultWait);

private:
    bool Fill(std::chrono::steady_clock::time_point deadline, std::size_t most = 4096);

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_pty = -1;
    int m_exitStatus = -1;
    std::string m_ptyPath;
    std::string m_stderrPath;
    std::string m_buffer;
    std::string m_stdoutRest;
};

template <typename StopAt>
std::vector<std::string> ReceiverProcess::ReadUntil(StopAt stop, Ms wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::vector<std::string> lines;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return {};
        }
        std::optional<std::string> line = ReadLine(left);
        if (!line) {
            return {};
        }
        lines.push_back(*line);
        if (stop(lines.back())) {
            return lines;
        }
    }
}
