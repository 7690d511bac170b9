#pragma once
// A program of the build run for a test: its standard output and error go to files in a
// folder of its own, removed with the object. Wait() has a generous hang guard, never a
// timing assertion.
#include <memory>
#include <string>
#include <vector>

class ToolProcess {
public:
    // program is a path below the build folder: "tools/fixora-ttff".
    ToolProcess(const std::string& program, const std::vector<std::string>& args);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // The exit status, 128 + the signal's number when a signal ended it, or -1 when it was
    // still running after timeoutS (it is then killed).
    int Wait(double timeoutS = 120);
    void Signal(int signal) const;
    bool Running();
    std::string Stdout() const;
    std::string Stderr() const;

    // A fresh folder under /tmp, for the files of a test.
    static std::string TempFolder();
    static std::string Read(const std::string& path);
    // fixora-receiver on a pseudo-terminal linked at link, for 300 s at the most, with args;
    // returned once the link is there (a test failure says so when it never comes).
    static std::unique_ptr<ToolProcess> Receiver(const std::string& link,
                                                 const std::vector<std::string>& args);
    // The text's lines, without their line feeds.
    static std::vector<std::string> Lines(const std::string& text);

private:
    std::string m_dir;
    int m_pid = -1;
    int m_status = -1;
};
