#include "support/ReceiverProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

SimulatedReceiver::SimulatedReceiver(const std::vector<std::string>& args) {
    char tmpl[] = "/tmp/fixora-sim-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_link = m_dir + "/gps";
    // A bounded life: a test that dies never leaves a receiver running behind it.
    std::vector<std::string> argv = {FIXORA_BINARY_DIR "/sim/fixora-receiver", "--link", m_link,
                                     "--duration", "600"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = m_dir + "/stdout";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(m_link)) {
            m_started = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimulatedReceiver::~SimulatedReceiver() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void SimulatedReceiver::Stop() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}
