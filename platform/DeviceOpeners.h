#pragma once
// The other processes that have a device open, found through /proc/*/fd: a reader that takes
// no lock (cat, a script, anything run as root) shares the line unseen, taking part of the
// bytes, and only the kernel's tables show it. As a user other than root, only that user's
// own processes can be looked into.
#include <string>
#include <sys/types.h>
#include <vector>

class DeviceOpeners {
public:
    struct Process {
        pid_t pid = 0;
        std::string program; // /proc/PID/comm; empty when it cannot be read
        bool operator==(const Process&) const = default;
    };

    // Every process but this one holding a descriptor of device (the character device the
    // path names, through any symbolic link), in PID order. None for a path that is not a
    // character device.
    static std::vector<Process> Of(const std::string& device);
    // The same for several devices in one pass over /proc (a pass costs as much as the
    // processes it looks into): one list per device, in the order given.
    static std::vector<std::vector<Process>> OfEach(const std::vector<std::string>& devices);
    // The program a process runs, as the kernel names it; empty when it is gone or hidden.
    static std::string ProgramOf(pid_t pid);
    // "PID 1234 (cat)", or "PID 1234" when the program is unknown.
    static std::string Describe(const Process& process);
    static std::string Describe(const std::vector<Process>& processes);
};
