#pragma once
// Starting a program for a test or a benchmark and waiting for it: the one place that turns an
// argument list into a posix_spawn and a wait status into an exit status, so that every
// harness (the simulated receiver's, the tools', a cat on a port) starts its child alike.
// Needs nothing but POSIX: the benchmarks use it without the test framework.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    // Where one of the child's standard streams goes.
    struct Stream {
        enum class Kind { Inherited, Null, File, Descriptor };
        Kind kind = Kind::Inherited;
        std::string path; // File: created, or emptied
        int fd = -1;      // Descriptor: one of the caller's

        static Stream Inherited() { return {}; }
        static Stream Null() { return {Kind::Null, "", -1}; }
        static Stream ToFile(std::string path) { return {Kind::File, std::move(path), -1}; }
        static Stream Descriptor(int fd) { return {Kind::Descriptor, "", fd}; }
    };

    // Starts argv[0] (a path, or a name looked up on PATH when it has no slash) with argv; its
    // process id, or -1 when it could not be started.
    static pid_t Spawn(const std::vector<std::string>& argv, const Stream& in = Stream::Inherited(),
                       const Stream& out = Stream::Inherited(),
                       const Stream& err = Stream::Inherited());
    // A wait status as an exit status: the code it exited with, 128 + the signal's number when
    // a signal ended it.
    static int ExitStatus(int waitStatus);
    // The exit status of pid when it has ended within wait (0: only a look), -1 while it runs.
    static int WaitFor(pid_t pid, std::chrono::milliseconds wait);
    // Sends signal, then waits for the end: the exit status.
    static int Stop(pid_t pid, int signal);
};
