#include "DeviceOpeners.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A /proc entry that is a process: its name is all digits.
pid_t PidOf(const char* name) {
    if (*name == '\0')
        return 0;
    for (const char* c = name; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return 0;
    }
    return static_cast<pid_t>(std::strtol(name, nullptr, 10));
}

// Which of the devices (by number) the process holds a descriptor of, set in found.
void FindOpen(pid_t pid, const std::vector<dev_t>& rdevs, std::vector<bool>& found) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds)
        return; // gone meanwhile, or another user's
    size_t left = rdevs.size();
    while (left > 0) {
        dirent* entry = ::readdir(fds);
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        // stat follows the descriptor's link to what it has open, without opening it: a
        // device that would block an open, or a FIFO, costs nothing here.
        struct stat st {};
        const std::string link = folder + "/" + entry->d_name;
        if (::stat(link.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
            continue;
        for (size_t i = 0; i < rdevs.size(); ++i) {
            if (!found[i] && st.st_rdev == rdevs[i]) {
                found[i] = true;
                --left;
            }
        }
    }
    ::closedir(fds);
}

} // namespace

std::vector<DeviceOpeners::Process> DeviceOpeners::Of(const std::string& device) {
    return OfEach({device}).front();
}

std::vector<std::vector<DeviceOpeners::Process>>
DeviceOpeners::OfEach(const std::vector<std::string>& devices) {
    std::vector<std::vector<Process>> openers(devices.size());
    // Only character devices are looked for; a path that is none matches nothing.
    std::vector<dev_t> rdevs;
    std::vector<size_t> which;
    for (size_t i = 0; i < devices.size(); ++i) {
        struct stat target {};
        if (::stat(devices[i].c_str(), &target) == 0 && S_ISCHR(target.st_mode)) {
            rdevs.push_back(target.st_rdev);
            which.push_back(i);
        }
    }
    if (rdevs.empty())
        return openers;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return openers;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = PidOf(entry->d_name);
        if (pid <= 0 || pid == self)
            continue;
        std::vector<bool> found(rdevs.size(), false);
        FindOpen(pid, rdevs, found);
        for (size_t k = 0; k < rdevs.size(); ++k) {
            if (found[k])
                openers[which[k]].push_back({pid, ProgramOf(pid)});
        }
    }
    ::closedir(proc);
    for (std::vector<Process>& list : openers)
        std::sort(list.begin(), list.end(),
                  [](const Process& a, const Process& b) { return a.pid < b.pid; });
    return openers;
}

std::string DeviceOpeners::ProgramOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string program;
    std::getline(comm, program);
    // The kernel's name is at most 15 bytes but any bytes the program chose: it goes into
    // messages and the JSON, so control characters are not passed on.
    for (char& c : program) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return program;
}

std::string DeviceOpeners::Describe(const Process& process) {
    std::string text = "PID " + std::to_string(process.pid);
    if (!process.program.empty())
        text += " (" + process.program + ")";
    return text;
}

std::string DeviceOpeners::Describe(const std::vector<Process>& processes) {
    std::string text;
    for (size_t i = 0; i < processes.size(); ++i) {
        if (i > 0)
            text += i + 1 == processes.size() ? " and " : ", ";
        text += Describe(processes[i]);
    }
    return text;
}
