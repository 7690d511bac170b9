#pragma once
// Where a file written in whole lines stands, for every writer that must never leave a line
// cut short in it: the Settings page's logs, the simulated receiver's copy of what it sent and
// fixora-ttff's CSV. It knows where the last whole line ends and where the next byte goes, and
// after a write that went out short it takes the file back to that end, at once; a file that
// cannot be shortened then is tried again before anything else goes in, so that no line is
// glued to a fragment. The file itself stays its writer's (a handle of the handset's API, a
// descriptor, a FIFO): it is reached only through the shortening the writer hands in. No I/O of
// its own, so the programs without POSIX or Qt can use it too.
#include <cstddef>
#include <cstdint>
#include <functional>

class WholeLines {
public:
    // Shortens the file to a size and places the next write there; false when it cannot.
    using Shorten = std::function<bool(std::int64_t size)>;

    // A file whose next byte goes at position; -1 when the file cannot say (a pipe, a lost
    // handle), and nothing will ever be taken back.
    void Begin(std::int64_t position);
    // size bytes went out whole; ends: they end a line.
    void Wrote(std::size_t size, bool ends);
    // A write went out short or not at all: the line is lost, and the file holds what went out
    // of it until CutBack takes it back.
    void Broke();
    // The last bytes that went out were no whole line after all (their reader left in the middle
    // of one): they are taken back with the next CutBack.
    void Unwrite(std::size_t bytes);
    // Takes the file back to the end of its last whole line. True when it ends there now (or
    // cannot say where it is); false when the shortening failed: still pending.
    bool CutBack(const Shorten& shorten);

    bool CutPending() const { return m_cutPending; }
    // The file ends in the first pieces of a line whose end has not been written yet.
    bool InLine() const { return m_inLine; }
    // Where the last whole line ends; -1 when the file cannot say.
    std::int64_t LineEnd() const { return m_lineEnd; }

private:
    std::int64_t m_lineEnd = -1; // where the last whole line ends
    std::int64_t m_end = -1;     // where the next byte goes
    bool m_inLine = false;
    bool m_cutPending = false;
};
