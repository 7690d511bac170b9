#pragma once
// Reads a start-test log from disk for summarize, within bounds: a log of the Settings page is
// a few hundred short lines, so a file that is no regular file (a device such as /dev/zero, a
// FIFO), is larger than kMaxBytes or has a line longer than kMaxLineBytes is no such log, and
// is refused before it can make the program grow without bound.
#include <string>

class StartLogFile {
public:
    static constexpr long long kMaxBytes = 64LL * 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 4096;

    // The file's whole text in content; false, with the reason in error ("not a regular
    // file", "larger than 64 MiB", ...), when it cannot be read or is not within bounds.
    static bool Read(const std::string& path, std::string& content, std::string& error);
};
