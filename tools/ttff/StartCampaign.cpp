#include "tools/ttff/StartCampaign.h"

#include "gps/ReceiverDetector.h"
#include "gps/SentenceId.h"
#include "nmea/NmeaFieldSpans.h"

#include "tools/ttff/AccuracyTracker.h"
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/ProgressLine.h"
#include "tools/ttff/TtffLink.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr size_t kReadSize = 1024;
// Enough of the latest gaps between GGAs for their median to pass over a late one.
constexpr size_t kIntervalsKept = 16;

std::chrono::milliseconds Ms(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

int64_t UtcNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A GGA that says the receiver has no position: fix quality 0, or none at all.
bool NoFixQuality(std::string_view quality) {
    return quality.empty() || quality == "0";
}

} // namespace

StartCampaign::StartCampaign(TtffLink& link, Settings settings, const std::atomic<int>& stop)
    : m_link(link), m_settings(std::move(settings)), m_stop(stop),
      m_gate(m_settings.talkers, m_settings.verifyChecksums) {}

StartRule::Verdict StartCampaign::JudgeArrival(const StartRule::Start& start, Clock::time_point t0,
                                               Clock::time_point arrival, uint32_t minimumMs) {
    // The rule counts whole milliseconds from the start's tick: the start is tick 0 and the
    // fix the whole milliseconds after it, rounded down, so that "at least the minimum" holds
    // exactly when the time between them does. (Each instant cut to its own tick before the
    // difference would let 999.9 ms come out as 1000.)
    const long long since = std::chrono::floor<std::chrono::milliseconds>(arrival - t0).count();
    const StartRule::Start fromZero{start.number, 0, start.fixTaken};
    // Before the start is before it; beyond the ticks' half range is still after it.
    const uint32_t tick =
        since < 0 ? UINT32_MAX : static_cast<uint32_t>(std::min<long long>(since, INT32_MAX));
    return StartRule::Judge(fromZero, tick, minimumMs);
}

void StartCampaign::Say(const std::string& text) const {
    std::fprintf(stderr, "%sfixora-ttff: %s%s\n", m_settings.progressIsTerminal ? "\r\033[K" : "",
                 m_settings.sayPrefix.c_str(), text.c_str());
}

void StartCampaign::OnSentence(const char* sentence, int length) {
    const std::string_view text(sentence, static_cast<size_t>(length));
    // The pages' own gate: a damaged sentence is not read, and the talker choice is theirs.
    if (!m_gate.Admit(text)) {
        // A GGA it looks like still shows the receiver talking, so it breaks a silence, but it
        // says nothing about a fix.
        if (GgaReading::IsGga(text, m_gate.AnyTalker()))
            NoteGga(std::nullopt);
        return;
    }
    m_gate.Observe(text);
    const NmeaFieldSpans fields(sentence);
    if (m_gate.HasNotice())
        Say(m_gate.TakeNotice());
    if (auto version = SentenceId::Version(fields.Field(0)))
        m_versionText = std::string(*version);
    if (m_waiting && !m_evidence &&
        ReceiverFamily::For(m_settings.protocol).AcknowledgesRestart(text, m_settings.mode))
        m_evidence = RestartEvidence::Acknowledged;
    if (!GgaReading::IsGga(text, m_gate.AnyTalker())) {
        CountIgnoredFix(fields);
        return;
    }
    const GgaReading::Values gga = GgaReading(fields).Read();
    NoteGga(gga.fix);
    if (m_waiting && !m_fix)
        JudgeGga(gga);
    if (m_waiting && m_fix && m_settings.accuracy)
        m_settings.accuracy->OnGga(gga, m_arrival);
}

void StartCampaign::CountIgnoredFix(const NmeaFieldSpans& fields) {
    // Only the explicit choice of GP ignores a receiver's fixes; auto would have read them.
    // (The gate has said so once already; the summary gives the number.)
    const std::string_view id = fields.Field(0);
    if (m_settings.talkers == Talkers::Gp && TalkerChoice::OtherTalkersFixSentence(id) &&
        GgaReading::IsGga(id, true) && GgaReading(fields).IsFix())
        ++m_otherTalkerFixes;
}

void StartCampaign::NoteGga(std::optional<bool> fixed) {
    // Gaps are learnt between starts only, from reads that waited for their bytes: a restart
    // may silence the receiver, and a backlog read at once has lost its timing.
    if (m_ggaSeen && m_timedRead && m_lastGgaTimed && !m_waiting && m_arrival > m_lastGga) {
        m_intervals.push_back(m_arrival - m_lastGga);
        if (m_intervals.size() > kIntervalsKept)
            m_intervals.erase(m_intervals.begin());
    }
    m_ggaSeen = true;
    m_lastGga = m_arrival;
    m_lastGgaTimed = m_timedRead;
    if (fixed) {
        m_lastGgaFixed = *fixed;
        ++m_ggasHeard;
    }
}

void StartCampaign::JudgeGga(const GgaReading::Values& gga) {
    if (!gga.fix) {
        // A fix lost after the command is the receiver starting over; a receiver that had none
        // before shows nothing by still having none.
        if (!m_evidence && m_fixBeforeCommand && NoFixQuality(gga.quality))
            m_evidence = RestartEvidence::FixLost;
        return;
    }
    const uint32_t minimumMs = static_cast<uint32_t>(Ms(m_settings.minTtffS).count());
    if (JudgeArrival(m_start, m_t0, m_arrival, minimumMs) != StartRule::Verdict::Counts)
        return;
    if (!m_evidence) {
        // A receiver that ignored the command would look just like this.
        m_unconfirmedFix = true;
        return;
    }
    m_start.fixTaken = true;
    m_fix = gga;
    m_fixArrival = m_arrival;
}

std::optional<StartCampaign::Clock::duration> StartCampaign::EpochPeriod() const {
    if (m_intervals.size() < 2)
        return std::nullopt;
    std::vector<Clock::duration> sorted = m_intervals;
    std::sort(sorted.begin(), sorted.end());
    // The upper median: of two, the longer, so that a late GGA makes a silence harder to see,
    // never easier.
    return sorted[sorted.size() / 2];
}

void StartCampaign::CheckSilence(Clock::time_point until) {
    if (!m_waiting || m_evidence || !m_period)
        return;
    const Clock::time_point from = std::max(m_t0, m_ggaSeen ? m_lastGga : m_t0);
    if (until - from >= kSilentEpochs * *m_period)
        m_evidence = RestartEvidence::Silent;
}

bool StartCampaign::ReadOnce(int timeoutMs) {
    char buffer[kReadSize];
    const long n = m_link.Read(buffer, sizeof buffer, timeoutMs);
    if (n < 0)
        return false;
    // Taken once per read: every sentence this read completes arrived with its last byte now.
    m_arrival = Clock::now();
    m_timedRead = true;
    // The line was empty at the last read that left nothing behind, so a silence up to then is
    // sure; it is judged before these bytes, whose fix may count only after it.
    CheckSilence(m_caughtUp);
    if (n > 0)
        m_assembler.Feed(buffer, static_cast<size_t>(n), *this);
    if (static_cast<size_t>(n) < kReadSize) {
        m_caughtUp = m_arrival;
        CheckSilence(m_caughtUp);
    }
    return true;
}

StartCampaign::Wait StartCampaign::ReadUntil(Clock::time_point deadline, bool forFix) {
    // With a fix in hand, a start that reads on for its accuracy ends as a fix whatever ends
    // the reading.
    const auto fixed = [this, forFix] { return forFix && m_fix.has_value(); };
    for (;;) {
        if (fixed() && (!m_settings.accuracy || m_settings.accuracy->Settled()))
            return Wait::Fixed;
        if (m_stop.load() != 0)
            return Wait::Stopped;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return fixed() ? Wait::Fixed : Wait::TimedOut;
        if (forFix)
            ShowWaiting(m_start.number, now);
        // On a terminal the read ends when the next redraw is due, however far into its period
        // the last bytes came: waiting a whole period from each arrival would redraw at a
        // rate between five and ten a second.
        int wait = kStopLookMs;
        if (forFix && m_settings.progressIsTerminal && m_settings.progress) {
            const auto due = std::chrono::ceil<std::chrono::milliseconds>(m_nextRedraw - now);
            wait = static_cast<int>(std::clamp<long long>(due.count(), 1, kRedrawMs));
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        wait = static_cast<int>(std::min<long long>(wait, left));
        if (!ReadOnce(wait)) {
            if (!fixed())
                return Wait::LinkLost;
            // The fix stands; the closed link is reopened before the next start.
            m_link.Close();
            return Wait::Fixed;
        }
    }
}

const char* StartCampaign::EndName(End end) {
    switch (end) {
    case End::Done:
        return "done";
    case End::Interrupted:
        return "interrupted";
    case End::PortLost:
        break;
    }
    return "port lost";
}

std::string StartCampaign::ChooseProtocol(const ProtocolChoice& choice) {
    if (!choice.IsAuto()) {
        m_settings.protocol = *choice.family;
        return "given";
    }
    if (const auto found = DetectProtocol(kDetectSeconds)) {
        m_settings.protocol = *found;
        return "detected";
    }
    // None recognised: psrf, the handset's family.
    m_settings.protocol = ReceiverProtocol::Psrf;
    Say("no receiver family recognised within " + CampaignReport::NumberText(kDetectSeconds, 0) +
        " s; using " + std::string(ReceiverFamily::NameOf(m_settings.protocol)));
    return "guessed";
}

std::optional<ReceiverProtocol> StartCampaign::DetectProtocol(double seconds) {
    // The Settings page's own detector, so that "auto" decides alike in both.
    ReceiverDetector detector;
    const Clock::time_point deadline = Clock::now() + Ms(seconds);
    char buffer[kReadSize];
    while (!detector.Decided() && m_stop.load() == 0 && Clock::now() < deadline) {
        const long n = m_link.Read(buffer, sizeof buffer, kStopLookMs);
        if (n < 0)
            break;
        m_arrival = Clock::now();
        m_timedRead = true;
        detector.Feed(buffer, static_cast<size_t>(n));
        m_assembler.Feed(buffer, static_cast<size_t>(n), *this);
    }
    if (!detector.Decided())
        return std::nullopt;
    return detector.Decided()->protocol;
}

StartRecord StartCampaign::RunStart(int number) {
    StartRecord record;
    record.number = number;
    record.mode = m_settings.mode;
    record.protocol = std::string(ReceiverFamily::NameOf(m_settings.protocol));
    record.result = StartResult::Failed;

    // What is already waiting belongs to the time before the start: read it first, so that
    // only what comes after the command can be its fix or its sign of a restart.
    m_timedRead = false;
    for (int i = 0; i < 64 && m_link.IsOpen(); ++i) {
        char buffer[kReadSize];
        const long n = m_link.Read(buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        m_arrival = Clock::now();
        m_assembler.Feed(buffer, static_cast<size_t>(n), *this);
    }

    m_fix.reset();
    m_evidence.reset();
    m_unconfirmedFix = false;
    m_fixBeforeCommand = m_ggaSeen && m_lastGgaFixed;
    m_period = EpochPeriod();
    if (m_settings.beforeSend)
        m_settings.beforeSend(number);
    // A stop while the others were awaited: no command goes out for a start that would not be
    // waited for.
    if (m_stop.load() != 0) {
        record.number = 0;
        return record;
    }
    record.sentUtcMs = UtcNowMs();
    if (!m_link.Send(ReceiverFamily::For(m_settings.protocol).Restart(m_settings.mode)))
        return record;
    m_t0 = Clock::now();
    m_caughtUp = m_t0;
    if (m_settings.accuracy)
        m_settings.accuracy->Begin(m_t0);
    m_start = StartRule::Start{static_cast<unsigned>(number), 0, false};
    if (m_settings.assumeRestart)
        m_evidence = RestartEvidence::Assumed;
    m_waiting = true;
    const Wait wait = ReadUntil(m_t0 + Ms(m_settings.timeoutS), true);
    m_waiting = false;
    record.restart = m_evidence;
    switch (wait) {
    case Wait::Fixed:
        record.result = StartResult::Fix;
        record.ttffMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_fixArrival - m_t0).count();
        record.fixQuality = std::atoi(m_fix->quality.c_str());
        record.satellitesUsed = m_fix->satellitesUsed;
        record.hdop = m_fix->hdop;
        record.latitude = m_fix->latitude;
        record.longitude = m_fix->longitude;
        if (m_settings.accuracy)
            m_settings.accuracy->Fill(record, *m_fix);
        break;
    case Wait::TimedOut:
        // Fixes without a sign of a restart give no TTFF; no fix at all is a timeout either way.
        record.result =
            !m_evidence && m_unconfirmedFix ? StartResult::Unconfirmed : StartResult::Timeout;
        break;
    case Wait::LinkLost:
        record.result = StartResult::Failed;
        break;
    case Wait::Stopped:
        record.number = 0; // not finished: not a start of the report
        break;
    }
    return record;
}

bool StartCampaign::Recover() {
    m_assembler.Reset();
    // Said even with --quiet: a fault, and the wait for the port can be long.
    Say(m_link.Port() + " hung up; opening it again");
    if (!m_link.Reopen(m_stop, m_error))
        return false;
    // Perhaps another receiver: its epoch, fix and talkers are learnt anew.
    const long long wrong = m_gate.WrongChecksums();
    m_gate.Reset(m_settings.talkers, m_settings.verifyChecksums);
    m_wrongBefore += wrong;
    m_ggaSeen = false;
    m_lastGgaFixed = false;
    m_intervals.clear();
    AwaitReceiver();
    return true;
}

void StartCampaign::AwaitReceiver() {
    // A receiver that has just been opened may still be waking (a simulated one notices a new
    // listener only every 20 ms): a command sent into that gap would start its clock late.
    // Then a few epochs tell its period and whether it has a fix, which the first start's
    // evidence of a restart is judged against.
    m_ggasHeard = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLearnMs);
    while (m_ggasHeard < kLearnGgas && m_stop.load() == 0 && Clock::now() < deadline) {
        if (!ReadOnce(kStopLookMs))
            return;
    }
}

StartCampaign::End StartCampaign::Run(const std::function<void(const StartRecord&)>& onStart) {
    AwaitReceiver();
    for (int number = 1; number <= m_settings.count; ++number) {
        if (m_stop.load() != 0)
            return End::Interrupted;
        if (m_settings.beforeStart)
            m_settings.beforeStart(number);
        StartRecord record = RunStart(number);
        if (record.number == 0)
            return End::Interrupted;
        m_starts.push_back(record);
        ShowFinished();
        onStart(record);
        if (!m_link.IsOpen() || record.result == StartResult::Failed) {
            if (!Recover())
                return m_stop.load() != 0 ? End::Interrupted : End::PortLost;
        }
        if (number < m_settings.count && m_settings.settleS > 0) {
            const Wait wait = ReadUntil(Clock::now() + Ms(m_settings.settleS), false);
            if (wait == Wait::Stopped)
                return End::Interrupted;
            if (wait == Wait::LinkLost && !Recover())
                return m_stop.load() != 0 ? End::Interrupted : End::PortLost;
        }
    }
    return End::Done;
}

void StartCampaign::Describe(CampaignHeader& header, CampaignSummary& summary) const {
    header.talkers = TalkerChoice::Name(m_settings.talkers);
    header.talkersRead = m_gate.AnyTalker() ? "any" : "GP";
    header.checksums = m_settings.verifyChecksums ? "verify" : "ignore";
    header.assumeRestart = m_settings.assumeRestart;
    summary.restartsChecked = true;
    if (m_settings.talkers == Talkers::Gp)
        summary.otherTalkerFixesIgnored = m_otherTalkerFixes;
    // Read as sent, checksums are not looked at, so there is no count to give.
    if (m_settings.verifyChecksums)
        summary.badChecksums = static_cast<int>(m_wrongBefore + m_gate.WrongChecksums());
}

void StartCampaign::ShowWaiting(int number, Clock::time_point now) {
    if (!m_settings.progress || !m_settings.progressIsTerminal)
        return;
    if (now < m_nextRedraw)
        return;
    // Due every period on the period's own beat; after a stall (a long write, the first start)
    // the beat starts anew from now rather than catching up in a burst.
    const auto period = std::chrono::milliseconds(kRedrawMs);
    m_nextRedraw = now - m_nextRedraw < period ? m_nextRedraw + period : now + period;
    const double waited = std::chrono::duration<double>(now - m_t0).count();
    const std::string line =
        ProgressLine::Waiting(m_settings.mode, number, m_settings.count, waited, m_starts);
    std::fprintf(m_settings.progress, "\r%s\033[K", line.c_str());
    std::fflush(m_settings.progress);
}

void StartCampaign::ShowFinished() {
    if (!m_settings.progress)
        return;
    const std::string line = ProgressLine::Finished(m_settings.count, m_starts);
    std::fprintf(m_settings.progress, m_settings.progressIsTerminal ? "\r%s\033[K\n" : "%s\n",
                 line.c_str());
    std::fflush(m_settings.progress);
}
