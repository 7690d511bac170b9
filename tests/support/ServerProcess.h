#pragma once
// A real server a test puts between Fixora and a simulated receiver (gpsd, ser2net): found
// among the system's programs, started on a loopback port of its own with its output in a
// file, and stopped (and waited for) by the destructor, so that no test leaves one running or
// depends on one the system runs.
#include <memory>
#include <string>
#include <vector>

class ServerProcess {
public:
    // The program's path in /usr/sbin, /usr/bin or $PATH, or empty when it is not installed.
    static std::string Find(const std::string& program);
    // A loopback TCP port no one listens on now.
    static int FreePort();

    // ser2net serving device (57600 8N1) to a TCP client at 127.0.0.1:port, its settings in
    // folder; gpsd reading device read-only (it sends the receiver nothing) and serving
    // 127.0.0.1:port, its control socket in folder. Null, with why set, when the program is
    // not installed or does not start.
    static std::unique_ptr<ServerProcess> Ser2net(const std::string& device, int port,
                                                  const std::string& folder, std::string& why);
    static std::unique_ptr<ServerProcess> Gpsd(const std::string& device, int port,
                                               const std::string& folder, std::string& why);

    // Starts program with args and waits up to 10 s until 127.0.0.1:port takes connections.
    ServerProcess(const std::string& program, const std::vector<std::string>& args, int port);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Listening() const { return m_listening; }
    // What the program printed, for a failure's message.
    std::string Output() const;
    // SIGTERM, then SIGKILL after 5 s; waits for the end.
    void Stop();

private:
    std::string m_log;
    int m_pid = -1;
    bool m_listening = false;
};
