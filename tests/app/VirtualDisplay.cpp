#include "VirtualDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Installed(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    if (!Installed("Xvfb") || !Installed("xdotool"))
        return;
    // Tests run side by side, each with a server of its own. Left to pick a free display
    // itself, two servers starting at once can both take the same one; a number of our own,
    // from the process id, with another try when it is taken, keeps them apart.
    const int first = static_cast<int>(getpid() % 400);
    for (int attempt = 0; attempt < 8 && m_display < 0; ++attempt)
        Start(100 + (first + attempt * 47) % 400);
}

void VirtualDisplay::Start(int display) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0) {
        // Xvfb writes the display's number to the descriptor once it takes connections; a
        // server that cannot have that display exits without a word there. -noreset: a
        // server resets when its last client leaves, and a program started during the reset
        // cannot connect; the tests start one program after another.
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string name = ":" + std::to_string(display);
        execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp",
               "-noreset", "-screen", "0", "800x600x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos || std::atoi(number.c_str()) != display) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    m_pid = pid;
    m_display = display;
}

VirtualDisplay::~VirtualDisplay() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

std::string VirtualDisplay::Xdotool(const std::string& args) const {
    const std::string cmd = "DISPLAY=" + Name() + " xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f))
            out += buf;
        pclose(f);
    }
    return out;
}

std::vector<std::string> VirtualDisplay::Windows(const std::string& title) const {
    std::istringstream ids(Xdotool("search --onlyvisible --name '^" + title + "$'"));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

std::vector<std::string> VirtualDisplay::WaitForWindows(const std::string& title, size_t count,
                                                        int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> windows = Windows(title);
    while (windows.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        windows = Windows(title);
    }
    return windows;
}

void VirtualDisplay::Click(const std::string& window, int x, int y, int times) const {
    Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
            " click --repeat " + std::to_string(times) + " --delay 0 1");
}
