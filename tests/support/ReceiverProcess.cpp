/*
 * Spawns the simulator with its link and its output in a fresh temporary folder, then polls for up
 * to 5 s until the link appears. The destructor ends the process before it removes the folder that
 * process uses.
 */
#include "support/ReceiverProcess.h"

#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

SimulatedReceiver::SimulatedReceiver(const std::vector<std::string>& args) {
    char tmpl[] = "/tmp/fixora-sim-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_link = m_dir + "/gps";
    // A bounded life: a test that dies never leaves a receiver running behind it.
    std::vector<std::string> argv = {FIXORA_BINARY_DIR "/sim/fixora-receiver", "--link", m_link,
                                     "--duration", "600"};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = ChildProcess::Spawn(argv, ChildProcess::Stream::Inherited(),
                                ChildProcess::Stream::ToFile(m_dir + "/stdout"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        // exists() follows the link, so one whose target is not there does not count as started.
        if (std::filesystem::exists(m_link)) {
            m_started = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimulatedReceiver::~SimulatedReceiver() {
    Stop();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void SimulatedReceiver::Stop() {
    if (m_pid <= 0)
        return;
    ChildProcess::Stop(m_pid, SIGTERM);
    // Makes a second Stop(), such as the destructor's, do nothing.
    m_pid = -1;
}
