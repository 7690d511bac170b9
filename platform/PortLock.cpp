#include "PortLock.h"

#include "DeviceOpeners.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unreadable or empty lock file this young may be another program's, written in two steps
// (create, then write the PID): it is left alone until it is older.
constexpr time_t kBeingWrittenS = 5;
// Each round either takes the lock or removes one stale file; a file that keeps coming back
// stale is another program racing for it.
constexpr int kRounds = 5;

// Guards the set below, and makes one Acquire of this process at a time, so that the file of
// this process's own other port is never taken for a stale one.
std::mutex g_mutex;
std::set<std::string>& HeldHere() {
    static std::set<std::string> held;
    return held;
}

void Warn(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

// Once per process: every later port would only say it again.
void WarnUnwritable(const std::string& folder, int error) {
    static std::atomic<bool> warned{false};
    if (warned.exchange(true))
        return;
    Warn("cannot write a lock file in " + folder + " (" + std::strerror(error) +
         "), so ports are locked with flock alone, which programs that look only for lock "
         "files do not see; to have lock files, join the group that owns " +
         folder + " (or set FIXORA_LOCK_DIR)");
}

bool Running(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// True while the file is there and younger than kBeingWrittenS.
bool BeingWritten(const std::string& path, bool& gone) {
    struct stat st {};
    // lstat: in a folder anyone may write, a link placed there leads nowhere of ours.
    gone = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
    return !gone && std::time(nullptr) - st.st_mtime < kBeingWrittenS;
}

} // namespace

PortLock::~PortLock() {
    Release();
}

std::string PortLock::Directory() {
    if (const char* folder = std::getenv("FIXORA_LOCK_DIR"); folder && *folder)
        return folder;
    struct stat st {};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode))
        return "/run/lock";
    return "/var/lock";
}

std::string PortLock::FileName(const std::string& device) {
    std::string path = device;
    if (char* real = ::realpath(device.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    std::string name;
    if (path.rfind("/dev/", 0) == 0)
        name = path.substr(5);
    else
        name = path.substr(path.find_last_of('/') + 1);
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return "LCK.." + name;
}

pid_t PortLock::HolderOf(const std::string& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    // The old binary form: the PID as a 4-byte int and nothing else.
    if (n == 4 && (text[0] < ' ' || text[1] < ' ' || text[2] < ' ' || text[3] < ' ')) {
        int32_t pid = 0;
        std::memcpy(&pid, text, sizeof pid);
        return pid > 0 ? static_cast<pid_t>(pid) : 0;
    }
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || pid <= 0 || pid > INT_MAX)
        return 0;
    while (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t')
        ++end;
    return *end == '\0' ? static_cast<pid_t>(pid) : 0;
}

bool PortLock::Create(const std::string& path) {
    static std::atomic<unsigned> serial{0};
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const std::string temporary =
        folder + "LTMP." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
    int error = errno;
    if (::close(fd) != 0 && written)
        error = errno;
    // The link appears whole, PID and all, or not at all: nobody ever reads a half-written
    // file of ours.
    const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    if (written && !linked)
        error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return linked;
}

bool PortLock::Acquire(const std::string& device, std::string& why) {
    Release();
    // A path that is no character device cannot be a port: the open says what it is.
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return true;
    const std::string folder = Directory();
    const std::string path = folder + "/" + FileName(device);
    const pid_t self = ::getpid();

    std::lock_guard lock(g_mutex);
    if (HeldHere().count(path) != 0) {
        why = "in use by this program (PID " + std::to_string(self) +
              "), which holds the lock file " + path;
        return false;
    }
    for (int round = 0; round < kRounds; ++round) {
        if (Create(path)) {
            HeldHere().insert(path);
            m_path = path;
            return true;
        }
        if (errno != EEXIST) {
            WarnUnwritable(folder, errno);
            return true;
        }
        const pid_t holder = HolderOf(path);
        // This PID, with no port of this process behind it, is a file left by an earlier
        // process that had the same number (a container restarted, a reboot without a
        // cleared folder).
        if (holder > 0 && holder != self && Running(holder)) {
            why = "in use by " +
                  DeviceOpeners::Describe({holder, DeviceOpeners::ProgramOf(holder)}) +
                  ", which holds the lock file " + path;
            return false;
        }
        if (holder == 0) {
            bool gone = false;
            if (BeingWritten(path, gone)) {
                why = "in use: another program is writing the lock file " + path;
                return false;
            }
            if (gone)
                continue;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            // Another user's stale file in a sticky folder: the port is free, only the file
            // cannot go.
            Warn("cannot remove the stale lock file " + path + " (" + std::strerror(errno) +
                 "); the port is locked with flock alone");
            return true;
        }
        Warn("removed the stale lock file " + path +
             (holder == self ? ", left by an earlier process of this PID"
              : holder > 0   ? " of PID " + std::to_string(holder) + ", which no longer runs"
                             : ", which names no process"));
    }
    why = "the lock file " + path + " keeps coming back: another program is taking the port";
    return false;
}

void PortLock::Release() {
    if (m_path.empty())
        return;
    std::lock_guard lock(g_mutex);
    // Only our own file goes: one that another program put in its place is theirs.
    if (HolderOf(m_path) == ::getpid())
        ::unlink(m_path.c_str());
    HeldHere().erase(m_path);
    m_path.clear();
}
