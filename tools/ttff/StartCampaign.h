#pragma once
// The start loop. One start: the mode's restart command goes out and is drained, and that
// instant is t0 on the monotonic clock; the start's fix is the first GGA with fix quality 1, 2
// or 6 that the start rule lets count (at least the minimum interval after t0), and its TTFF
// is the arrival of the read that brought the sentence's last byte, minus t0. No fix within
// the timeout is a timeout; a link that hangs up fails the start under way and is reopened.
// Then the settle time passes, reading on, before the next start.
#include "control/StartRule.h"
#include "gps/LineAssembler.h"
#include "gps/ReceiverFamily.h"
#include "tools/ttff/FixSentence.h"
#include "tools/ttff/StartRecord.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TtffLink;

class StartCampaign : private LineSink {
public:
    struct Settings {
        RestartMode mode = RestartMode::Cold;
        ReceiverProtocol protocol = ReceiverProtocol::Psrf;
        bool anyTalker = false;
        int count = 10;
        double timeoutS = 300;
        double minTtffS = 1;
        double settleS = 0;
        // Progress on this stream (none when null); redrawn in place when it is a terminal.
        std::FILE* progress = nullptr;
        bool progressIsTerminal = false;
        // Called before each start, with its number, on the link as it is then (a look at
        // the port for other readers).
        std::function<void(int)> beforeStart;
    };
    enum class End { Done, Interrupted, PortLost };

    // stop is set (to the signal's number) by a signal handler; the campaign looks at it at
    // least every kStopLookMs.
    StartCampaign(TtffLink& link, Settings settings, const std::atomic<int>& stop);

    // Listens for up to seconds for a trigger of a receiver family.
    std::optional<ReceiverProtocol> DetectProtocol(double seconds);
    void SetProtocol(ReceiverProtocol protocol) { m_settings.protocol = protocol; }

    // Runs the starts; each finished one is handed to onStart at once (for the CSV).
    End Run(const std::function<void(const StartRecord&)>& onStart);

    const std::vector<StartRecord>& Starts() const { return m_starts; }
    const std::optional<std::string>& VersionText() const { return m_versionText; }
    // Why the port was lost, after End::PortLost.
    const std::string& Error() const { return m_error; }

    static constexpr int kStopLookMs = 200;
    static constexpr int kRedrawMs = 100;
    static constexpr int kGreetingMs = 2000;

private:
    using Clock = std::chrono::steady_clock;
    enum class Wait { Fixed, TimedOut, LinkLost, Stopped };

    // One read of what arrives within timeoutMs, through the byte rules; false when the link
    // hung up.
    bool ReadOnce(int timeoutMs);
    // Reads until the deadline, the start's fix (when one is waited for) or a stop.
    Wait ReadUntil(Clock::time_point deadline, bool forFix);
    StartRecord RunStart(int number);
    // Reopens a lost link; false (m_error set) when it stays lost or a stop came.
    bool Recover();
    // Reads until the receiver has said something (a sentence), at most kGreetingMs.
    void AwaitReceiver();
    void ShowWaiting(int number, Clock::time_point now);
    void ShowFinished();

    void OnLine(const char*, int, int) override {}
    void OnSentence(const char* sentence, int length) override;

    static uint32_t Tick(Clock::time_point t);

    TtffLink& m_link;
    Settings m_settings;
    const std::atomic<int>& m_stop;
    LineAssembler m_assembler;
    std::vector<StartRecord> m_starts;
    std::optional<std::string> m_versionText;
    std::string m_error;

    // The start under way, as the sink sees it.
    StartRule::Start m_start;
    bool m_waiting = false;
    Clock::time_point m_t0;
    Clock::time_point m_arrival; // of the bytes being fed
    std::optional<FixSentence::Gga> m_fix;
    Clock::time_point m_fixArrival;
    Clock::time_point m_lastRedraw;
    bool m_heard = false; // a sentence arrived since the link was (re)opened
};
