#pragma once
// The start loop. One start: the mode's restart command goes out and is drained, and that
// instant is t0 on the monotonic clock. The receiver must then show that it restarted: its
// family's acknowledgement (the family table's), a GGA without a fix where the last one before
// the command had one, or no GGA for two of its epochs. Only after that does a fix count: the
// first GGA with fix quality 1, 2 or 6 that the start rule lets count (at least the minimum
// interval after t0, compared in exact time), and its TTFF is the arrival of the read that
// brought the sentence's last byte, minus t0. No fix within the timeout is a timeout, or
// unconfirmed when fixes came but no sign of a restart did; a link that hangs up fails the
// start under way and is reopened. Then the settle time passes, reading on, before the next
// start.
#include "control/StartRule.h"
#include "gps/LineAssembler.h"
#include "gps/ReceiverFamily.h"
#include "nmea/GgaReading.h"
#include "nmea/SentenceGate.h"
#include "tools/ttff/ProtocolChoice.h"
#include "tools/ttff/StartRecord.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class AccuracyTracker;
class TtffLink;
struct CampaignHeader;
struct CampaignSummary;

class StartCampaign : private LineSink {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        RestartMode mode = RestartMode::Cold;
        ReceiverProtocol protocol = ReceiverProtocol::Psrf;
        Talkers talkers = Talkers::Auto;
        // A sentence whose checksum is there and wrong is not read (false: read as sent).
        bool verifyChecksums = true;
        // Takes every start as restarted, without evidence: for a receiver that keeps its fix
        // through a hot start and acknowledges nothing.
        bool assumeRestart = false;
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
        // Called with the start's number once it is ready to send (what was waiting has been
        // read), just before the command goes out: a campaign over several receivers holds
        // each here until all are ready, so that their commands leave together.
        std::function<void(int)> beforeSend;
        // Put before each line said on standard error: the port's name when several
        // receivers share the stream.
        std::string sayPrefix;
        // Measures each start's fixes against a known position (none: not measured); a start
        // then reads on after its fix until the tracker is settled or the timeout comes.
        AccuracyTracker* accuracy = nullptr;
    };
    enum class End { Done, Interrupted, PortLost };
    // "done", "interrupted" (a signal ended it) or "port lost", as the reports say it.
    static const char* EndName(End end);

    // stop is set (to the signal's number) by a signal handler; the campaign looks at it at
    // least every kStopLookMs.
    StartCampaign(TtffLink& link, Settings settings, const std::atomic<int>& stop);

    // Restarts the family asked for; with auto, the one the receiver gives away within
    // kDetectSeconds, or psrf (said on standard error) when none does. How the family was
    // chosen, as the reports say it: "given", "detected" or "guessed".
    std::string ChooseProtocol(const ProtocolChoice& choice);

    // Runs the starts; each finished one is handed to onStart at once (for the CSV).
    End Run(const std::function<void(const StartRecord&)>& onStart);

    const std::vector<StartRecord>& Starts() const { return m_starts; }
    const std::optional<std::string>& VersionText() const { return m_versionText; }
    // Why the port was lost, after End::PortLost.
    const std::string& Error() const { return m_error; }
    // What the reports say about how the campaign read: the talkers, the checksums, the
    // restarts taken on trust, and what it read and did not take.
    void Describe(CampaignHeader& header, CampaignSummary& summary) const;

    // The start rule's verdict on a fix that arrived at `arrival` for a command drained at t0,
    // the time between them taken whole before it is cut to milliseconds: 999.9 ms is less
    // than a second wherever the two instants fall between millisecond ticks.
    static StartRule::Verdict JudgeArrival(const StartRule::Start& start, Clock::time_point t0,
                                           Clock::time_point arrival, uint32_t minimumMs);

    static constexpr int kStopLookMs = 200;
    // How long "auto" listens for a receiver family before it falls back to psrf, the
    // handset's.
    static constexpr double kDetectSeconds = 5.0;
    static constexpr int kRedrawMs = 100;
    // Before the first start and after a reopen, the tool reads until the receiver has sent
    // kLearnGgas GGAs (or kLearnMs have passed), to know its epoch and whether it has a fix.
    static constexpr int kLearnGgas = 3;
    static constexpr int kLearnMs = 5000;
    // Epochs without a GGA after the command that show a receiver went down.
    static constexpr int kSilentEpochs = 2;

private:
    enum class Wait { Fixed, TimedOut, LinkLost, Stopped };

    // Listens for up to seconds for a trigger of a receiver family.
    std::optional<ReceiverProtocol> DetectProtocol(double seconds);

    // One read of what arrives within timeoutMs, through the byte rules; false when the link
    // hung up.
    bool ReadOnce(int timeoutMs);
    // Reads until the deadline, the start's fix (when one is waited for) or a stop.
    Wait ReadUntil(Clock::time_point deadline, bool forFix);
    StartRecord RunStart(int number);
    // Reopens a lost link; false (m_error set) when it stays lost or a stop came.
    bool Recover();
    // Reads until the receiver's epoch and fix are known, at most kLearnMs.
    void AwaitReceiver();
    void ShowWaiting(int number, Clock::time_point now);
    void ShowFinished();
    // A line on standard error, even with --quiet, clear of the progress line.
    void Say(const std::string& text) const;

    void OnLine(const char*, int, int) override {}
    void OnSentence(const char* sentence, int length) override;
    // A GGA of the talkers read arrived (fixed: with a fix quality; a damaged one has none).
    void NoteGga(std::optional<bool> fixed);
    void JudgeGga(const GgaReading::Values& gga);
    void CountIgnoredFix(const NmeaFieldSpans& fields);
    // The receiver's epoch as measured from the GGAs' arrivals, when enough came.
    std::optional<Clock::duration> EpochPeriod() const;
    // No GGA from the command (or the last GGA) until `until`, when the line was found empty.
    void CheckSilence(Clock::time_point until);

    TtffLink& m_link;
    Settings m_settings;
    const std::atomic<int>& m_stop;
    LineAssembler m_assembler;
    SentenceGate m_gate;
    std::vector<StartRecord> m_starts;
    std::optional<std::string> m_versionText;
    std::string m_error;
    int m_otherTalkerFixes = 0;
    long long m_wrongBefore = 0; // wrong checksums counted before the link was last reopened

    // The GGAs so far: when the last came, whether it had a fix, and the gaps between those
    // that arrived while the tool waited for them (not while catching up on a backlog).
    bool m_timedRead = false; // the bytes being fed came from a read that waited
    bool m_ggaSeen = false;
    bool m_lastGgaFixed = false;
    bool m_lastGgaTimed = false;
    int m_ggasHeard = 0; // since the link was (re)opened
    Clock::time_point m_lastGga;
    std::vector<Clock::duration> m_intervals; // the latest, oldest first
    Clock::time_point m_caughtUp;             // the last read that left the line empty

    // The start under way, as the sink sees it.
    StartRule::Start m_start;
    bool m_waiting = false;
    Clock::time_point m_t0;
    Clock::time_point m_arrival; // of the bytes being fed
    bool m_fixBeforeCommand = false;
    std::optional<Clock::duration> m_period; // as known at the command
    std::optional<RestartEvidence> m_evidence;
    bool m_unconfirmedFix = false; // a fix that would count came before any evidence
    std::optional<GgaReading::Values> m_fix;
    Clock::time_point m_fixArrival;
    Clock::time_point m_nextRedraw; // when the progress line is next drawn
};
