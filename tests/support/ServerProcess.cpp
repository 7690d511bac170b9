/*
 * Finds a server program, starts it with its output going to a temporary log, and learns that it
 * is ready by connecting to its port. Ser2net() and Gpsd() build the arguments and hand back a
 * server only once it listens; otherwise they return null with the log's text as the reason. m_pid
 * is positive only while there is a child still to be waited for, and both the start-up loop and
 * Stop() keep it so.
 */
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A completed connect is the whole test: the connection is closed at once with nothing sent, so
// the server sees a client come and go.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The system folders are searched before $PATH, so a program in /usr/sbin is found even when the
// user's PATH leaves that folder out, and it wins over one of the same name elsewhere.
std::string ServerProcess::Find(const std::string& program) {
    std::string folders = "/usr/sbin:/usr/bin:/sbin:/bin";
    if (const char* path = std::getenv("PATH"))
        folders += std::string(":") + path;
    std::istringstream in(folders);
    for (std::string folder; std::getline(in, folder, ':');) {
        const std::string candidate = folder + "/" + program;
        // An empty entry, as in "/a::/b", is skipped; it would otherwise turn into a path at the
        // root.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Binds with sin_port left at 0, which makes the kernel pick a free port, and reads the choice
// back with getsockname(). The port is released again before returning; 0 means that none was
// obtained.
int ServerProcess::FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::unique_ptr<ServerProcess> ServerProcess::Ser2net(const std::string& device, int port,
                                                      const std::string& folder, std::string& why) {
    const std::string program = Find("ser2net");
    if (program.empty()) {
        why = "ser2net is not installed (Debian's ser2net; scripts/deps.sh installs it)";
        return nullptr;
    }
    const std::string settings = folder + "/ser2net.yaml";
    // The temporary stream is closed at the end of this statement, so the settings are complete on
    // disk before the server starts and reads them.
    std::ofstream(settings) << "connection: &receiver\n"
                               "  accepter: tcp,127.0.0.1,"
                            << port << "\n  connector: serialdev," << device << ",57600n81,local\n";
    // With -n ser2net stays in the foreground, so the process id kept is the server's own and
    // Stop() reaches it.
    auto server = std::make_unique<ServerProcess>(
        program, std::vector<std::string>{"-n", "-c", settings, "-P", folder + "/ser2net.pid"},
        port);
    if (!server->Listening()) {
        // The output is copied now, because returning destroys the server and deletes its log.
        why = "ser2net did not start: " + server->Output();
        return nullptr;
    }
    return server;
}

std::unique_ptr<ServerProcess> ServerProcess::Gpsd(const std::string& device, int port,
                                                   const std::string& folder, std::string& why) {
    const std::string program = Find("gpsd");
    if (program.empty()) {
        why = "gpsd is not installed (Debian's gpsd; scripts/deps.sh installs it)";
        return nullptr;
    }
    // -N keeps gpsd in the foreground for the same reason as ser2net's -n; the second -n makes it
    // read the device without waiting for a client.
    auto server = std::make_unique<ServerProcess>(
        program,
        std::vector<std::string>{"-N", "-n", "-b", "-S", std::to_string(port), "-F",
                                 folder + "/gpsd.sock", device},
        port);
    if (!server->Listening()) {
        why = "gpsd did not start: " + server->Output();
        return nullptr;
    }
    return server;
}

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             int port) {
    char tmpl[] = "/tmp/fixora-server-XXXXXX";
    // mkstemp() creates the file and writes its name into tmpl. The child opens it by that name,
    // so this descriptor is not needed.
    const int fd = ::mkstemp(tmpl);
    if (fd >= 0)
        ::close(fd);
    m_log = tmpl;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into argv's strings, so argv must stay unchanged until the spawn.
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_APPEND, 0);
    // Must follow the open: descriptor 2 becomes a copy of the new descriptor 1, so both streams
    // go to the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, cargs.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (Accepts(port)) {
            m_listening = true;
            break;
        }
        int status = 0;
        // WNOHANG only looks. A child that has ended is reaped here, and its id is dropped because
        // the system may give it to another process.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1; // it gave up; Output() says why
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::~ServerProcess() {
    Stop();
    ::unlink(m_log.c_str());
}

std::string ServerProcess::Output() const {
    std::ifstream in(m_log);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ServerProcess::Stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // 0 means still running; any other answer ends the wait, so a server that stops quickly costs
    // no more than a few 10 ms sleeps.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
}
