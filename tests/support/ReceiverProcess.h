#pragma once
// Runs the simulated receiver for an end-to-end test: started on a pseudo-terminal linked at a
// path in a folder of its own, stopped (and waited for) by the destructor.
#include <string>
#include <vector>

class SimulatedReceiver {
public:
    explicit SimulatedReceiver(const std::vector<std::string>& args);
    ~SimulatedReceiver();
    SimulatedReceiver(const SimulatedReceiver&) = delete;
    SimulatedReceiver& operator=(const SimulatedReceiver&) = delete;

    bool Started() const { return m_started; }
    const std::string& Link() const { return m_link; }
    const std::string& Folder() const { return m_dir; }
    void Stop();

private:
    std::string m_dir;
    std::string m_link;
    int m_pid = -1;
    bool m_started = false;
};
