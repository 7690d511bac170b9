#pragma once
// One report file (the CSV, the JSON or the plot), written so that what was there is never
// lost to a run that has nothing to put in its place, and so that a signal ends the program
// even while a write waits.
//
// A regular file (or a new one) is written to a temporary file beside it and renamed into
// place: by Close() when everything is written, or sooner by Publish() (the CSV, once it has
// its first start, so that a campaign killed outright keeps every finished start under the
// name asked for). A write that fails, a full disk among others, leaves the file as it was
// before that write: whole rows only. A write that fails before the rename leaves the old file
// as it was, untouched. Anything else (a FIFO, a terminal, /dev/stdout) cannot be renamed into
// and is written directly, as before.
//
// Every write waits for a reader that takes nothing at most kStallMs, and gives up at once on
// a signal (a count the program's handler raises): the reason goes to standard error.
#include "control/WholeLines.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ReportFile {
public:
    // How long a write waits for a reader that takes nothing (a FIFO's, a terminal's held by
    // Ctrl-S) before it gives the report up.
    static constexpr int kStallMs = 10'000;

    // program names the messages; signals counts the signals caught so far.
    ReportFile(const char* program, const std::atomic<int>& signals);
    // An unfinished temporary file is removed: the file asked for stays as it was.
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Opens path for writing; false, with the reason on standard error, when it cannot.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // Writes text whole or, in a file, not at all; false, with the reason the first time, once
    // the file takes no more. After a failure every write is refused, so that no row goes in
    // after a missing one.
    bool Write(std::string_view text);
    // A stream whose writes go through Write, for writers that want one (the JSON's).
    std::FILE* Stream();
    // Renames the temporary file into place now; later writes go on in place.
    bool Publish();
    // Finishes the file: renamed into place when every write went out, else removed (the old
    // file stays, and standard error says so). False when anything failed.
    bool Close();
    // Signals caught so far (the one that ended the campaign) are not the writes' business:
    // only a later one gives a waiting write up.
    void AllowSignalsSoFar() { m_allowedSignals = m_signals.load(); }
    // True when a signal gave a write of this file up.
    bool GaveUpOnSignal() const { return m_gaveUpOnSignal; }

    // The message for a command line that names one file twice among the outputs, or an
    // output that is also an input; empty when there is none. outputs are (option, path).
    // Files are compared by what they are (device and inode) where they exist, by their
    // normalised absolute path otherwise.
    static std::string NameClash(const std::vector<std::pair<std::string, std::string>>& outputs,
                                 const std::vector<std::string>& inputs);

private:
    bool WriteAll(const char* data, size_t size);
    bool Fail(const std::string& reason);
    void Discard();

    const char* m_program;
    const std::atomic<int>& m_signals;
    int m_allowedSignals = 0;
    std::string m_path;
    std::string m_target;    // where the temporary file goes: the path, its links followed
    std::string m_temporary; // empty when writing in place
    int m_fd = -1;
    WholeLines m_rows; // each Write is one whole text: a row of the CSV, a piece of the JSON
    std::FILE* m_stream = nullptr;
    bool m_failed = false;
    bool m_gaveUpOnSignal = false;
};
