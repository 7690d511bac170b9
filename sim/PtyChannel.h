#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class OutputFile;

// The receiver's end of a pseudo-terminal. The tool opens the other end (the slave,
// whose path we print) as its serial port.
//
// Nobody may be listening: then output is dropped, as on a serial line with nothing
// plugged in, rather than piling up for whoever opens the port next. A listener that
// reads slowly gets a bounded backlog; a line that does not fit is dropped whole, so a
// reader never sees half a sentence because of us.
class PtyChannel {
public:
    static constexpr std::size_t kMaxBacklog = 16 * 1024;

    struct Stats {
        std::uint64_t bytesSent = 0;
        std::uint64_t bytesDropped = 0;
    };

    PtyChannel() = default;
    ~PtyChannel();
    PtyChannel(const PtyChannel&) = delete;
    PtyChannel& operator=(const PtyChannel&) = delete;

    // Opens the terminal pair in raw mode (no echo, no line editing, no translation of
    // any byte); false with a message in error.
    bool open(std::string& error);

    const std::string& slavePath() const { return m_slavePath; }
    int fd() const { return m_fd; }

    // Looks again whether a program holds the slave open; returns the answer, which
    // offer() and read() then go by.
    bool refreshListener();
    bool hasListener() const { return m_listener; }

    // Queues bytes and writes what the terminal takes now. False (and dropped) when
    // nobody listens or the backlog has no room for all of them.
    bool offer(std::string_view bytes);
    bool hasRoomFor(std::size_t bytes) const { return m_backlog.size() + bytes <= kMaxBacklog; }
    bool hasBacklog() const { return !m_backlog.empty(); }
    void flush();
    // Forgets the backlog (the listener that it was meant for has gone).
    void discardBacklog();

    // What the listener has written since the last call.
    std::string read();

    // Every byte the terminal accepts is also written here.
    void setCopy(OutputFile* copy) { m_copy = copy; }

    const Stats& stats() const { return m_stats; }

private:
    int m_fd = -1;
    std::string m_slavePath;
    bool m_listener = false;
    std::string m_backlog;
    OutputFile* m_copy = nullptr;
    Stats m_stats;
};
