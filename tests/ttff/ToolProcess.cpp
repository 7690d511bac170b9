/*
 * Runs one program of the build as a child process, so that a test can wait for it, signal it and
 * read what it printed. The constructor starts the child with its output going to two files in a
 * temporary folder. Running() polls without blocking and keeps the exit status, Wait() repeats
 * that until the child ends or the deadline passes, and the destructor kills what is left before
 * it removes the folder. Once the child has been collected, m_pid is -1.
 */
#include "ToolProcess.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

std::string ToolProcess::TempFolder() {
    char tmpl[] = "/tmp/fixora-ttff-test-XXXXXX";
    return mkdtemp(tmpl);
}

// A file that cannot be opened gives an empty text, not an error.
std::string ToolProcess::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& args) {
    m_dir = TempFolder();
    std::vector<std::string> argv = {std::string(FIXORA_BINARY_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    // With files instead of pipes the child cannot block on a full pipe, and its output can be
    // read while it runs as well as afterwards.
    m_pid = ChildProcess::Spawn(argv, ChildProcess::Stream::Null(),
                                ChildProcess::Stream::ToFile(m_dir + "/stdout"),
                                ChildProcess::Stream::ToFile(m_dir + "/stderr"));
}

ToolProcess::~ToolProcess() {
    ChildProcess::Stop(m_pid, SIGKILL);
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

bool ToolProcess::Running() {
    if (m_pid <= 0)
        return false;
    const int status = ChildProcess::WaitFor(m_pid, std::chrono::milliseconds(0));
    if (status < 0)
        return true;
    m_status = status;
    // The status can be collected only once, and the system may give the number to another
    // process, which a later Signal() must not reach.
    m_pid = -1;
    return false;
}

int ToolProcess::Wait(double timeoutS) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(timeoutS * 1000));
    while (Running()) {
        // Checked only after a poll, so a child that has already ended gives its status even when
        // the time is up.
        if (std::chrono::steady_clock::now() > deadline) {
            ChildProcess::Stop(m_pid, SIGKILL);
            m_pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A further call gives the same answer; after a timeout m_status is still its initial -1.
    return m_status;
}

void ToolProcess::Signal(int signal) const {
    if (m_pid > 0)
        kill(m_pid, signal);
}

std::string ToolProcess::Stdout() const {
    return Read(m_dir + "/stdout");
}

std::string ToolProcess::Stderr() const {
    return Read(m_dir + "/stderr");
}

std::unique_ptr<ToolProcess> ToolProcess::Receiver(const std::string& link,
                                                   const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"--link", link, "--duration", "300"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto receiver = std::make_unique<ToolProcess>("sim/fixora-receiver", argv);
    // At most 500 waits of 10 ms, about 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(link)) << receiver->Stderr();
    return receiver;
}

// A last line without a line feed counts too, and a closing line feed adds no empty line.
std::vector<std::string> ToolProcess::Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
