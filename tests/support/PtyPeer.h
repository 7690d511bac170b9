#pragma once
// The receiver's end of a pseudo-terminal, for tests that talk to Fixora over a real serial
// device: Fixora opens the slave (mapped to a COM name), the test writes and reads the master.
#include <string>

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& SlavePath() const { return m_slave; }
    // Maps a port name such as "COM4:" to this pseudo-terminal.
    void MapAs(const std::string& portName) const;
    void Write(const std::string& bytes);
    // What arrived within the time (returns early once `until` has been seen, if given).
    std::string Read(int timeoutMs, const std::string& until = std::string());
    // The receiver stops taking input: from now on it reads nothing, and the terminal's queue
    // toward it is filled here (through this process's own descriptor of the open slave, as
    // a long run of Fixora's writes would fill it), so Fixora's next write waits and times out.
    // Returns the bytes queued, 0 when the slave is not open in this process.
    size_t StopTakingInput();
    // Hangs up: the slave side sees the line go away.
    void Close();

private:
    int m_master = -1;
    std::string m_slave;
    std::string m_pending;
};
