/*
 * Mounts a tmpfs on a new folder and uses up its space with one filler file, which Free() deletes.
 * m_path is set once the folder exists and m_mounted once the mount succeeds, so the destructor
 * undoes just the steps that were done.
 */
#include "support/SmallTmpfs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* kFiller = "/filler";

} // namespace

SmallTmpfs::SmallTmpfs(size_t bytes) {
    char tmpl[] = "/tmp/fixora-tmpfs-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_reason = std::string("no folder to mount on: ") + std::strerror(errno);
        return;
    }
    m_path = tmpl;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_reason = std::string("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallTmpfs::~SmallTmpfs() {
    if (m_mounted)
        umount2(m_path.c_str(), MNT_DETACH);
    if (!m_path.empty())
        rmdir(m_path.c_str());
}

size_t SmallTmpfs::Available() const {
    struct statvfs st {};
    if (statvfs(m_path.c_str(), &st) != 0)
        return 0;
    // f_bavail counts blocks of f_frsize bytes.
    return static_cast<size_t>(st.f_bavail) * st.f_frsize;
}

void SmallTmpfs::FillLeaving(size_t room) {
    const std::string path = m_path + kFiller;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A page at a time: tmpfs counts whole pages.
    char block[4096] = {};
    // With room 10000 and 16384 bytes free, two blocks are written: 12288 is still above room,
    // 8192 is not. A failed write ends the loop too.
    while (Available() > room && write(fd, block, sizeof block) > 0) {
    }
    close(fd);
}

void SmallTmpfs::Free() {
    unlink((m_path + kFiller).c_str());
}
