/*
 * Sets this process's soft RLIMIT_FSIZE and leaves the hard one, so that the limit can be raised
 * again.
 */
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_before);
    struct sigaction quiet {};
    quiet.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &quiet, &m_oldAction);
    Set(bytes);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes first, so that no write meets it with the old signal action back.
    Lift();
    sigaction(SIGXFSZ, &m_oldAction, nullptr);
}

void FileSizeLimit::Set(std::uint64_t bytes) {
    struct rlimit limit = m_before;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << "file size limit " << bytes;
}

void FileSizeLimit::Lift() {
    setrlimit(RLIMIT_FSIZE, &m_before);
}
