#pragma once

#include "CommandReader.h"
#include "LinePacer.h"
#include "OutputFile.h"
#include "PtyChannel.h"
#include "PtyLink.h"
#include "ReceiverOptions.h"
#include "ReceiverSimulation.h"
#include "ReplaySource.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class SignalWatch;

// fixora-receiver's main loop: one thread, one pseudo-terminal, waits in ppoll() for
// input, room to write, the next epoch or a signal. It drives one of three sources —
// the live simulation (the default), a flood of simulated sentences, or a replayed
// capture — and tells the simulation which commands arrived when.
class ReceiverApp {
public:
    explicit ReceiverApp(const ReceiverOptions& options);
    ~ReceiverApp();

    // Runs until a signal or the end of --duration; returns the exit status.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    bool SetUp(std::string& error);
    void ServeInput(Clock::time_point now);
    void OnListenerArrived(Clock::time_point now);
    void OnListenerLeft();

    // Each sends what is due at now and returns when it next has something to do.
    Clock::time_point ProduceLive(Clock::time_point now);
    Clock::time_point ProduceFlood(Clock::time_point now);
    bool FloodDone() const;
    Clock::time_point ProduceReplay(Clock::time_point now);
    Clock::time_point ProduceReplayRaw(Clock::time_point now);

    void NoteFirstFix(Clock::time_point now);
    std::int64_t SimNowMs(Clock::time_point now) const;
    Clock::time_point EpochWallTime(std::int64_t index) const;
    Clock::duration EpochWallPeriod() const;
    void WaitUntil(Clock::time_point until, const SignalWatch& signals);
    void ReportStats() const;
    void Note(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    ReceiverOptions m_options;
    PtyChannel m_channel;
    PtyLink m_link;
    OutputFile m_writeLog;
    OutputFile m_ttffLog;
    CommandReader m_input;
    std::unique_ptr<ReceiverSimulation> m_simulation;
    ReplaySource m_replay;
    LinePacer m_pacer;

    Clock::time_point m_start;
    std::int64_t m_nextEpoch = 0;
    Clock::time_point m_restartWall;

    // Lines to send before the next epoch's: the greeting, replies, lines left unread.
    std::deque<std::string> m_floodQueue;
    std::uint64_t m_floodSent = 0; // read whole by a listener, or written and not taken back

    Clock::time_point m_nextReplay;
    bool m_replayDone = false;
    std::string m_replayUnsent; // what the last listener left unread
};
