#pragma once
// A receiver of a few lines, for what fixora-receiver never does: over a pseudo-terminal it
// sends one GGA a period, with a fix, and after each command it is sent (any line) it plays
// its script, one step an epoch, then fixes again. It really waits between epochs, so the
// campaign sees its timing as it would a receiver's.
#include "support/PtyPeer.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class FakeReceiver {
public:
    enum class Epoch {
        Fix,        // a GGA with a fix
        NoFix,      // a GGA of fix quality 0
        Silent,     // nothing at all
        DamagedFix, // a GGA with a fix whose checksum is wrong
        PpsFix,     // a GGA with a position but of quality 3 (PPS), which is no fix
    };
    struct Script {
        std::vector<Epoch> afterCommand; // empty: it never shows a restart
        std::chrono::milliseconds period{250};
    };

    explicit FakeReceiver(Script script);
    ~FakeReceiver();
    FakeReceiver(const FakeReceiver&) = delete;
    FakeReceiver& operator=(const FakeReceiver&) = delete;

    const std::string& Port() const { return m_peer.SlavePath(); }

    // "$GPGGA,...*hh\r\n" of an epoch that sends one.
    static std::string Gga(Epoch epoch);

private:
    void Run();

    Script m_script;
    PtyPeer m_peer;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
