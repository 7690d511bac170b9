/*
 * Implements open files on POSIX descriptors, turning errno values into last-error codes. Open
 * yields an object only once the descriptor is open, is known not to be a folder and has passed
 * the lock check. After that, reads, writes, seeks and truncation share the descriptor's one file
 * position and take the object's mutex. Close gives up the lock, while the descriptor itself lasts
 * until destruction.
 */
#include "FileObject.h"

#include "FailureReason.h"
#include "FileApi.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<FileObject> FileObject::Open(const std::string& path, DWORD access, DWORD share,
                                             DWORD creation, bool reportFailure) {
    auto fail = [&](DWORD error, const char* why) -> std::shared_ptr<FileObject> {
        if (reportFailure)
            FailureReason::Report("cannot open " + path + ": " + why);
        SetLastError(error);
        return nullptr;
    };

    int flags = O_CLOEXEC | O_NOCTTY;
    bool reading = (access & GENERIC_READ) != 0, writing = (access & GENERIC_WRITE) != 0;
    // With neither access bit set, the file is opened read-only.
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (creation) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS: // truncated only once the lock is ours
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case OPEN_EXISTING:
        break;
    default:
        return fail(ERROR_INVALID_PARAMETER, "unknown creation disposition");
    }

    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        int error = errno;
        return fail(OpenError(error), std::strerror(error));
    }
    struct stat st {};
    // open() accepts a folder for reading, so folders have to be refused here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return fail(ERROR_ACCESS_DENIED, "is a folder");
    }
    // A file system without locks (some network mounts) still opens; only a holder refuses.
    if (flock(fd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return fail(ERROR_SHARING_VIOLATION, "in use by another program");
    }
    if (creation == CREATE_ALWAYS && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        return fail(IoError(error), std::strerror(error));
    }
    return std::shared_ptr<FileObject>(new FileObject(fd, path));
}

FileObject::~FileObject() {
    close(m_fd);
}

// Only the lock is dropped, so another opener can take the file at once. The descriptor stays
// valid for a call still holding a reference, and its number cannot be reused under that call.
void FileObject::Close() {
    flock(m_fd, LOCK_UN);
}

// One successful read() is enough, so *read may be less than toRead. On failure *read is left
// untouched.
BOOL FileObject::Read(void* buffer, DWORD toRead, DWORD* read) {
    std::lock_guard lock(m_mutex);
    ssize_t n;
    do
        n = ::read(m_fd, buffer, toRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetLastError(IoError(errno));
        return FALSE;
    }
    if (read)
        *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL FileObject::Write(const void* buffer, DWORD toWrite, DWORD* written) {
    std::lock_guard lock(m_mutex);
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    // write() may accept only part: if 6 of 10 bytes go out, the next pass sends the remaining 4
    // from offset 6. A zero-length request skips the loop and succeeds.
    while (done < toWrite) {
        ssize_t n = ::write(m_fd, bytes + done, toWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since retrying it could loop forever. *written still
        // reports the bytes already sent.
        if (n <= 0) {
            SetLastError(n < 0 ? IoError(errno) : ERROR_GEN_FAILURE);
            if (written)
                *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

bool FileObject::Seek(std::int64_t distance, DWORD method, std::int64_t* position) {
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    std::lock_guard lock(m_mutex);
    // From position 10, FILE_CURRENT with -4 gives 6, while -12 would give -2 and fails with
    // EINVAL, leaving the position at 10.
    off_t result = lseek(m_fd, static_cast<off_t>(distance), whence);
    if (result < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_GEN_FAILURE);
        return false;
    }
    *position = result;
    return true;
}

bool FileObject::Truncate() {
    // Held across both steps, so no other call on this object can move the position between the
    // query and the cut.
    std::lock_guard lock(m_mutex);
    off_t position = lseek(m_fd, 0, SEEK_CUR);
    int result;
    do
        result = position < 0 ? -1 : ftruncate(m_fd, position);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        SetLastError(IoError(errno));
        return false;
    }
    return true;
}
