#pragma once
// The lock file that serial programs on Linux share, so that two of them never read one
// line: LCK..<name> in /run/lock (/var/lock where there is no /run/lock), holding the
// holder's PID as ten characters right-aligned and a line feed. The name is the device's path
// below /dev with each '/' made '_' (LCK..ttyUSB0, LCK..pts_3), after symbolic links are
// followed, so /dev/serial/by-id/... and /dev/ttyUSB0 are one lock. A file whose process has
// ended is stale and removed. Where the folder cannot be written (a user outside its group),
// the port goes on without a file, with one warning: the flock on the descriptor still keeps
// other Fixora programs off.
#include <string>
#include <sys/types.h>

class PortLock {
public:
    PortLock() = default;
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // Takes the lock of device; false, with why naming the holder, when a running process
    // (this one included) holds it.
    bool Acquire(const std::string& device, std::string& why);
    // Removes the file, if it still names this process.
    void Release();
    // The file held; empty when none is (not taken, or the folder could not be written).
    const std::string& Path() const { return m_path; }

    // $FIXORA_LOCK_DIR when set, else /run/lock, else /var/lock.
    static std::string Directory();
    // "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3.
    static std::string FileName(const std::string& device);
    // The PID a lock file holds (either the text form or the old 4-byte binary one); 0 when
    // it holds none.
    static pid_t HolderOf(const std::string& lockFile);

private:
    // Creates the file with this process's PID, whole or not at all; errno on failure.
    static bool Create(const std::string& path);

    std::string m_path;
};
