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
//
// The kernel keeps what a listener had not read when it closed the terminal, and would
// hand it to the next one from the middle of a line. So when a listener leaves we read
// that back ourselves, and the line it was reading goes out again, whole. A leave is
// told by the terminal's hang-up and also by watching the slave's opens and closes, so
// that one followed by a new listener within a moment, before we look, is seen too.
class PtyChannel {
public:
    static constexpr std::size_t kMaxBacklog = 16 * 1024;
    // How much of what we wrote we remember, from a line start: more than the terminal
    // can hold unread (some 20 KB on Linux), so a line cut by a leaving listener can
    // always be sent again from its start.
    static constexpr std::size_t kRememberedOutput = 256 * 1024;

    struct Stats {
        std::uint64_t bytesSent = 0; // read by a listener, as far as we can tell
        std::uint64_t bytesDropped = 0;
        std::uint64_t bytesTakenBack = 0; // left unread by a listener that went away
    };

    PtyChannel() = default;
    ~PtyChannel();
    PtyChannel(const PtyChannel&) = delete;
    PtyChannel& operator=(const PtyChannel&) = delete;

    // Opens the terminal pair in raw mode (no echo, no line editing, no translation of
    // any byte); false with a message in error.
    bool Open(std::string& error);

    const std::string& SlavePath() const { return m_slavePath; }
    int Fd() const { return m_fd; }

    // Looks again whether a program holds the slave open; returns the answer, which
    // Offer() and Read() then go by.
    bool RefreshListener();
    bool HasListener() const { return m_listener; }
    // True once after every program that held the slave had closed it since the last
    // refresh, though one may hold it again now: the listener changed meanwhile.
    bool TakeListenerChanged();
    // Readable when the slave is opened or closed; -1 where the system cannot watch it
    // (then only the hang-up tells a leave).
    int WatchFd() const { return m_watch; }

    // Queues bytes and writes what the terminal takes now. False (and dropped) when
    // nobody listens or the backlog has no room for all of them.
    bool Offer(std::string_view bytes);
    // Queues whole lines ahead of the backlog, at its first line start, however long the
    // backlog is: what a receiver says as the port opens goes before anything else.
    void OfferFirst(std::string_view lines);
    bool HasRoomFor(std::size_t bytes) const { return m_backlog.size() + bytes <= kMaxBacklog; }
    bool HasBacklog() const { return !m_backlog.empty(); }
    void Flush();

    // After the listener has gone: takes back from the terminal what it left unread and
    // returns it from the start of the first line it did not read whole, followed by
    // the backlog, which is emptied. The copy is cut back to the end of the last line
    // read whole, so it holds what listeners read whole.
    std::string TakeBackUnread();

    // What the listener has written since the last call.
    std::string Read();

    // Every byte the terminal accepts is also written here.
    void SetCopy(OutputFile* copy) { m_copy = copy; }

    const Stats& Statistics() const { return m_stats; }

private:
    void Remember(std::string_view written);
    std::string ReadUnread();
    // Counts the slave's opens and closes since the last look.
    void ReadWatch();

    int m_fd = -1;
    int m_watch = -1;
    int m_holders = 0;           // programs holding the slave, as the watch tells
    bool m_everyoneLeft = false; // the count fell to none since the last take
    std::string m_slavePath;
    bool m_listener = false;
    std::string m_backlog;
    // The latest bytes written to the terminal, from a line start, that the listener
    // may not have read yet.
    std::string m_written;
    OutputFile* m_copy = nullptr;
    Stats m_stats;
};
