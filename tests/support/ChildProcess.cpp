/*
 * Starts a child process with its standard streams redirected, then waits for it with a time limit
 * or signals it and waits for its end. Spawn's pid goes to WaitFor or Stop, which return the exit
 * status or -1. Once a status has come back the child is reaped, and its pid must not be used
 * again.
 */
#include "support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Only records the action; the child carries it out before its program starts. An inherited stream
// needs none.
void Redirect(posix_spawn_file_actions_t& actions, int target, const ChildProcess::Stream& s) {
    using Kind = ChildProcess::Stream::Kind;
    const int writing = target == 0 ? O_RDONLY : O_WRONLY;
    switch (s.kind) {
    case Kind::Inherited:
        break;
    case Kind::Null:
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", writing, 0);
        break;
    case Kind::File:
        posix_spawn_file_actions_addopen(&actions, target, s.path.c_str(),
                                         writing | O_CREAT | O_TRUNC, 0644);
        break;
    case Kind::Descriptor:
        posix_spawn_file_actions_adddup2(&actions, s.fd, target);
        break;
    }
}

} // namespace

pid_t ChildProcess::Spawn(const std::vector<std::string>& argv, const Stream& in, const Stream& out,
                          const Stream& err) {
    if (argv.empty())
        return -1;
    // posix_spawn wants pointers to mutable characters, so they point into this copy, which must
    // outlive the call.
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    cargs.reserve(args.size() + 1);
    for (std::string& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Redirect(actions, 0, in);
    Redirect(actions, 1, out);
    Redirect(actions, 2, err);
    pid_t pid = -1;
    // A name without a slash is searched for in PATH, as a shell does.
    const bool path = args[0].find('/') != std::string::npos;
    const int rc = path ? posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ)
                        : posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int ChildProcess::ExitStatus(int waitStatus) {
    // Follows the shell's convention: a child ended by SIGINT, signal 2, gives 130.
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// On timeout the child keeps running and its pid stays valid for another WaitFor or for Stop. A
// zero wait polls once.
int ChildProcess::WaitFor(pid_t pid, std::chrono::milliseconds wait) {
    if (pid <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return ExitStatus(status);
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Blocks without a limit until the child ends.
int ChildProcess::Stop(pid_t pid, int signal) {
    if (pid <= 0)
        return -1;
    kill(pid, signal);
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? ExitStatus(status) : -1;
}
