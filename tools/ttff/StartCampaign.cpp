#include "tools/ttff/StartCampaign.h"

#include "gps/ReceiverDetector.h"

#include "tools/ttff/ProgressLine.h"
#include "tools/ttff/TtffLink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr size_t kReadSize = 1024;

std::chrono::milliseconds Ms(double seconds) {
    return std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

int64_t UtcNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

StartCampaign::StartCampaign(TtffLink& link, Settings settings, const std::atomic<int>& stop)
    : m_link(link), m_settings(std::move(settings)), m_stop(stop) {}

uint32_t StartCampaign::Tick(Clock::time_point t) {
    // The start rule's ticks are a wrapping 32-bit count of milliseconds, as on the handset.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

void StartCampaign::OnSentence(const char* sentence, int length) {
    m_heard = true;
    const std::string_view text(sentence, static_cast<size_t>(length));
    if (auto version = FixSentence::VersionText(sentence))
        m_versionText = std::move(version);
    if (!m_waiting || !FixSentence::IsGga(text, m_settings.anyTalker))
        return;
    FixSentence::Gga gga = FixSentence::ReadGga(sentence);
    if (!StartRule::IsFixQuality(gga.quality))
        return;
    const uint32_t minimumMs = static_cast<uint32_t>(Ms(m_settings.minTtffS).count());
    if (StartRule::Judge(m_start, Tick(m_arrival), minimumMs) != StartRule::Verdict::Counts)
        return;
    m_start.fixTaken = true;
    m_fix = std::move(gga);
    m_fixArrival = m_arrival;
}

bool StartCampaign::ReadOnce(int timeoutMs) {
    char buffer[kReadSize];
    const long n = m_link.Read(buffer, sizeof buffer, timeoutMs);
    if (n < 0)
        return false;
    // Taken once per read: every sentence this read completes arrived with its last byte now.
    m_arrival = Clock::now();
    if (n > 0)
        m_assembler.Feed(buffer, static_cast<size_t>(n), *this);
    return true;
}

StartCampaign::Wait StartCampaign::ReadUntil(Clock::time_point deadline, bool forFix) {
    for (;;) {
        if (forFix && m_fix)
            return Wait::Fixed;
        if (m_stop.load() != 0)
            return Wait::Stopped;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return Wait::TimedOut;
        if (forFix)
            ShowWaiting(m_start.number, now);
        int wait = forFix && m_settings.progressIsTerminal ? kRedrawMs : kStopLookMs;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        wait = static_cast<int>(std::min<long long>(wait, left));
        if (!ReadOnce(wait))
            return Wait::LinkLost;
    }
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
    record.mode = std::string(ReceiverFamily::RestartModeName(m_settings.mode));
    record.protocol = std::string(ReceiverFamily::NameOf(m_settings.protocol));
    record.result = StartResult::Failed;

    // What is already waiting belongs to the time before the start: read it first, so that
    // only what comes after the command can be its fix.
    for (int i = 0; i < 64 && m_link.IsOpen(); ++i) {
        char buffer[kReadSize];
        const long n = m_link.Read(buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        m_arrival = Clock::now();
        m_assembler.Feed(buffer, static_cast<size_t>(n), *this);
    }

    m_fix.reset();
    record.sentUtcMs = UtcNowMs();
    if (!m_link.Send(ReceiverFamily::For(m_settings.protocol).Restart(m_settings.mode)))
        return record;
    m_t0 = Clock::now();
    m_start = StartRule::Start{static_cast<unsigned>(number), Tick(m_t0), false};
    m_waiting = true;
    const Wait wait = ReadUntil(m_t0 + Ms(m_settings.timeoutS), true);
    m_waiting = false;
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
        break;
    case Wait::TimedOut:
        record.result = StartResult::Timeout;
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
    std::fprintf(stderr, "%sfixora-ttff: %s hung up; opening it again\n",
                 m_settings.progressIsTerminal ? "\r\033[K" : "", m_link.Port().c_str());
    if (!m_link.Reopen(m_stop, m_error))
        return false;
    AwaitReceiver();
    return true;
}

void StartCampaign::AwaitReceiver() {
    // A receiver that has just been opened may still be waking (a simulated one notices a new
    // listener only every 20 ms): a command sent into that gap would start its clock late.
    m_heard = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kGreetingMs);
    while (!m_heard && m_stop.load() == 0 && Clock::now() < deadline) {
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

void StartCampaign::ShowWaiting(int number, Clock::time_point now) {
    if (!m_settings.progress || !m_settings.progressIsTerminal)
        return;
    if (now - m_lastRedraw < std::chrono::milliseconds(kRedrawMs))
        return;
    m_lastRedraw = now;
    const double waited = std::chrono::duration<double>(now - m_t0).count();
    const std::string line =
        ProgressLine::Waiting(std::string(ReceiverFamily::RestartModeName(m_settings.mode)), number,
                              m_settings.count, waited, m_starts);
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
