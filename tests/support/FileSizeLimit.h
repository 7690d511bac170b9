#pragma once
// A full disk within one process: while this lives, no file may grow past the given size, and
// a write beyond it goes out short or fails with EFBIG instead of raising SIGXFSZ.
#include <cstdint>

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // A new limit, as when space is freed or taken.
    void Set(std::uint64_t bytes);
    // As before, as when all the space one needs is free again.
    void Lift();

private:
    struct rlimit m_before {};
    struct sigaction m_oldAction {};
};
