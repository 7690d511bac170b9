#pragma once
// Keeps a log file whole lines only, each ended by CR LF, for the output log and the start-test
// log. A write that goes out short or fails (a full disk, a file size limit, a lost drive)
// leaves a fragment that the next line would be glued to, making a line nobody received: the
// file is cut back to the end of its last whole line, the line is counted as lost, and the
// lines after it go on whole. How many were lost is said on standard error when the log closes.
//
// The handle stays its owner's (the Settings page keeps it, and opens and closes it); the
// writer follows the file on the handle it is given. Handles are never reused, so a new handle
// is a new file: its position then is where its first line goes. Not thread-safe: its owner
// serialises the calls, as it does those on the handle.
#include "control/WholeLines.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LineLogFile {
public:
    // What part of a line a write carries. A line too long to keep until its end goes out in
    // pieces: its first, any number in between, and its last, which ends it.
    enum class Piece { Whole, First, Middle, Last };

    // Writes a piece of a line to the file on h; Whole and Last get their CR LF in the same
    // write. The rest of a line that began before this file was opened is not this file's and
    // is left out. Returns false when the piece could not be written: the line is lost, and the
    // file ends at its last whole line again.
    bool Write(HANDLE h, const char* bytes, size_t length, Piece piece);
    // Before h is closed: a line that is still open gets its CR LF now, and the lines that
    // could not be written are counted on standard error, naming the file.
    void Close(HANDLE h);
    // Lines the file on h has lost so far.
    int LostLines(HANDLE h) const { return h == m_handle ? m_nLost : 0; }

private:
    void Attach(HANDLE h);
    // One write of data; ends marks the end of a line. False when it did not go out whole.
    bool Put(const char* data, size_t length, bool ends);
    // Takes back what the file holds past its last whole line, through the handle.
    bool CutBack();

    HANDLE m_handle = nullptr;
    WholeLines m_lines; // where the file's last whole line ends, and a fragment still to cut
    int m_nLost = 0;
    std::vector<char> m_buffer; // a line and its CR LF, for one write
};
