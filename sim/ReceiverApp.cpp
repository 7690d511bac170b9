/*
 * Puts a simulated or replayed receiver behind a pseudo-terminal. Each turn of Run() first settles
 * whether a listener came or went, then serves its commands, lets the producer for the chosen mode
 * offer what is due, and sleeps until the time that producer returned unless a descriptor or a
 * signal wakes it earlier. Lines a listener left unread come back through OnListenerLeft(), and in
 * a replay or a flood they are kept for the next one. SetUp() must have succeeded before the loop
 * starts, because the live and flood producers use the simulation unchecked.
 */
#include "ReceiverApp.h"

#include "ReceiverCommand.h"
#include "SignalWatch.h"
#include "TtffLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <random>

namespace {

// Without a listener the master cannot tell us when one comes (it keeps reporting a
// hang-up), so we look again this often.
constexpr auto kListenerLookPeriod = std::chrono::milliseconds(20);
// The live simulation skips epochs it is this many behind (after a suspend, or when
// the time scale asks for more epochs than can be written) rather than bursting them.
constexpr std::int64_t kMaxEpochCatchUp = 5;
// Work done per turn of the loop before input is looked at again.
constexpr int kMaxLinesPerTurn = 512;
// A raw replay asks the pacer and the backlog for this much at a time, so one turn moves at most
// 512 * 256 bytes = 128 KiB.
constexpr std::size_t kRawChunk = 256;

// Rejected input can hold any byte, so it is made fit for a message: the first 80 bytes are kept,
// and those outside printable ASCII become four characters, a CR for instance \x0D.
std::string Printable(std::string_view line) {
    std::string out;
    for (const char c : line.substr(0, 80)) {
        // Where char is signed, a byte such as 0xE9 would otherwise reach %02X as a negative int
        // and print as FFFFFFE9, cut short by the buffer.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

} // namespace

// Only the flood and the raw replay ask the pacer; live epochs and a replay by epochs are timed by
// the clock alone.
ReceiverApp::ReceiverApp(const ReceiverOptions& options)
    : m_options(options), m_pacer(options.Flooding() ? options.floodBaud : options.baud) {}

ReceiverApp::~ReceiverApp() = default;

// Goes to stderr, since whoever started the program reads the terminal's path from stdout.
void ReceiverApp::Note(const char* format, ...) const {
    if (!m_options.verbose) {
        return;
    }
    std::va_list args;
    va_start(args, format);
    std::fputs("fixora-receiver: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// Stops at the first failure, with its message in error. The link comes after the terminal because
// its target is the slave's path, and after the files so that a file that cannot be opened leaves
// no link behind.
bool ReceiverApp::SetUp(std::string& error) {
    if (m_options.Replaying() && !m_replay.Load(m_options.replayPath, error)) {
        return false;
    }
    if (!m_options.writeLogPath.empty()) {
        if (!m_writeLog.Open(m_options.writeLogPath, OutputFile::Mode::Truncate, error)) {
            return false;
        }
        m_channel.SetCopy(&m_writeLog);
    }
    // Appending keeps the measurements of earlier runs, whereas the write log starts empty each
    // time.
    if (!m_options.ttffLogPath.empty() &&
        !m_ttffLog.Open(m_options.ttffLogPath, OutputFile::Mode::Append, error)) {
        return false;
    }
    if (!m_channel.Open(error)) {
        return false;
    }
    if (!m_options.linkPath.empty() &&
        !m_link.Create(m_options.linkPath, m_channel.SlavePath(), error)) {
        return false;
    }

    // In a replay m_simulation stays null, which is how ServeInput() and NoteFirstFix() tell that
    // there is nothing to command or to measure.
    if (!m_options.Replaying()) {
        ReceiverSimulation::Setup setup;
        if (m_options.seed) {
            setup.seed = *m_options.seed;
        } else {
            std::random_device entropy;
            // random_device yields 32 bits a call, so one value is widened before the shift and
            // fills the upper half. The clock is mixed in so that the seed still varies where the
            // device is a fixed sequence.
            setup.seed = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^
                         static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
        }
        if (m_options.utcStartMs) {
            setup.utcStartMs = *m_options.utcStartMs;
        } else if (m_options.seed) {
            // A given seed also fixes the start time: the wall clock would make two runs with the
            // same seed differ.
            setup.utcStartMs = ReceiverOptions::kSeededStartUtcMs;
        } else {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            // Cut to a whole second before scaling, so 12.789 s gives 12000 ms.
            setup.utcStartMs = std::chrono::duration_cast<std::chrono::seconds>(now).count() * 1000;
        }
        setup.position = m_options.position;
        setup.speedKnots = m_options.speedKnots;
        setup.courseDeg = m_options.courseDeg;
        setup.noiseM = m_options.noiseM;
        setup.restartBiasM = m_options.restartBiasM;
        setup.satellites = m_options.satellites;
        setup.rateHz = m_options.rateHz;
        setup.protocol = m_options.protocol;
        setup.talkers = m_options.talkers;
        m_simulation = std::make_unique<ReceiverSimulation>(setup);
        // With a drawn seed, this note is the only place to learn it for repeating the run.
        Note("seed %llu", static_cast<unsigned long long>(setup.seed));
    }

    m_input.SetProtocol(m_options.protocol);
    // The reason is a string_view, which need not end in a null, hence the explicit length.
    m_input.SetRejectHandler([this](std::string_view line, std::string_view why) {
        Note("ignored input (%.*s): %s", static_cast<int>(why.size()), why.data(),
             Printable(line).c_str());
    });
    return true;
}

// Returns 1 only when set-up fails; a signal and the end of the duration both give 0.
int ReceiverApp::Run() {
    SignalWatch signals;
    std::string error;
    if (!SetUp(error)) {
        std::fprintf(stderr, "fixora-receiver: %s\n", error.c_str());
        return 1;
    }
    // The first line of output is the terminal's path, for whoever started us.
    std::printf("%s\n", m_channel.SlavePath().c_str());
    // Into a pipe stdout is fully buffered, and the starter would wait for the path until we exit.
    std::fflush(stdout);

    // Live epoch times and simulated time are counted from here, whether or not anybody listens.
    m_start = Clock::now();
    m_restartWall = m_start;
    m_nextReplay = m_start;
    std::optional<Clock::time_point> deadline;
    if (m_options.durationS) {
        deadline = m_start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(*m_options.durationS));
    }
    if (m_simulation && m_options.bootMode) {
        m_simulation->Restart(*m_options.bootMode, 0);
        Note("boot: %s start",
             std::string(ReceiverFamily::RestartModeName(*m_options.bootMode)).c_str());
    }

    // What the previous turn saw; comparing it with this turn's answer gives the arrivals and
    // leaves.
    bool listener = false;
    while (!signals.StopRequested()) {
        Clock::time_point now = Clock::now();
        if (deadline && now >= *deadline) {
            break;
        }
        const bool present = m_channel.RefreshListener();
        // A listener that left and another that came before we looked: the first one's
        // leave, then the second one's arrival, as with time between them.
        const bool changed = m_channel.TakeListenerChanged();
        if (listener && (!present || changed)) {
            OnListenerLeft();
        }
        if (present && (!listener || changed)) {
            OnListenerArrived(now);
        }
        listener = present;
        if (present) {
            // Commands come before the producer, so a restart already shapes the epochs made in
            // this turn. Flushing then frees backlog room that the producer may need.
            ServeInput(now);
            m_channel.Flush();
        }

        Clock::time_point next;
        if (m_options.Replaying()) {
            next = m_options.replayRaw ? ProduceReplayRaw(now) : ProduceReplay(now);
        } else if (m_options.Flooding()) {
            next = ProduceFlood(now);
        } else {
            next = ProduceLive(now);
        }
        // Picks up a first fix made by the flood; the live producer has already reported its own.
        NoteFirstFix(Clock::now());

        if (!m_channel.HasListener()) {
            // A producer with nothing to do may return an hour from now, which would be far too
            // late to notice a new listener.
            next = std::min(next, now + kListenerLookPeriod);
        }
        if (deadline) {
            next = std::min(next, *deadline);
        }
        WaitUntil(next, signals);
    }

    if (signals.StopRequested()) {
        Note("stopped by signal %d", signals.SignalNumber());
    }
    // What the listener has not read yet goes when the terminal does: it was never read.
    if (m_channel.RefreshListener()) {
        // Called for its effect on the statistics and the copy, so it must come before the report;
        // the returned text is not needed.
        m_channel.TakeBackUnread();
    }
    ReportStats();
    m_link.Remove();
    return 0;
}

// The result of ppoll() is not looked at, because the next turn of Run() checks the signal, the
// listener, the input and the time afresh.
void ReceiverApp::WaitUntil(Clock::time_point until, const SignalWatch& signals) {
    const auto now = Clock::now();
    // A time already past becomes a wait of zero; ppoll() rejects a negative timeout.
    const auto wait = std::max(Clock::duration::zero(), until - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                     static_cast<long>(ns % 1'000'000'000)};
    // The slave's watch wakes us at a listener's close, so that what it left unread is
    // taken back before a listener that opens the port at once can read it.
    pollfd p[2] = {{m_channel.WatchFd(), POLLIN, 0}, {m_channel.Fd(), 0, 0}};
    // The watch stands first so that the master can be left out by shortening the count. A watch
    // of -1 is ignored by ppoll().
    nfds_t count = 2;
    if (m_channel.HasListener()) {
        // Room to write is asked for only with a backlog; otherwise a terminal with free space
        // would wake the loop at once, over and over.
        p[1].events = POLLIN | (m_channel.HasBacklog() ? POLLOUT : 0);
    } else {
        count = 1; // the master says hang-up all the time now
    }
    // Signals are let in only here, so none is lost between a check and the wait.
    ::ppoll(p, count, &timeout, signals.WaitMask());
}

void ReceiverApp::OnListenerArrived(Clock::time_point now) {
    Note("listener connected to %s", m_channel.SlavePath().c_str());
    // On the handset, opening the port powers the receiver up, and it introduces itself.
    if (m_options.Replaying()) {
        // The next epoch is due at once, and the time spent without a listener is not made up.
        m_nextReplay = now;
        m_pacer.Reset(now);
        // What the last listener left unread goes first, so a replay loses nothing.
        m_channel.OfferFirst(m_replayUnsent);
        m_replayUnsent.clear();
    } else if (m_options.Flooding()) {
        m_pacer.Reset(now);
        if (!FloodDone()) {
            const std::vector<std::string> greeting = m_simulation->Greeting();
            // Goes in front even of the lines the last listener left unread. Greeting lines count
            // towards the flood's limit like any others.
            m_floodQueue.insert(m_floodQueue.begin(), greeting.begin(), greeting.end());
        }
    } else {
        for (const std::string& line : m_simulation->Greeting()) {
            m_channel.Offer(line);
        }
    }
}

// Runs before OnListenerArrived() when both happen in one turn, so that what is taken back here is
// ready for the newcomer.
void ReceiverApp::OnListenerLeft() {
    std::string unread = m_channel.TakeBackUnread();
    Note("listener disconnected, %zu bytes unread", unread.size());
    if (m_options.Replaying()) {
        m_replayUnsent = std::move(unread);
    } else if (m_options.Flooding()) {
        // Those lines go out again, first, and count once they have.
        std::vector<std::string> lines;
        // Cuts after each newline and keeps it. A tail without one, where find() gives npos, ends
        // at the last byte: "A\nB\nC" gives "A\n", "B\n" and "C".
        for (std::size_t start = 0; start < unread.size();) {
            const std::size_t end = std::min(unread.find('\n', start), unread.size() - 1);
            lines.push_back(unread.substr(start, end + 1 - start));
            start = end + 1;
        }
        // Lines were counted when offered, so those taken back are uncounted: a finished flood of
        // 1000 with 3 lines unread drops to 997 and goes on. The min() keeps the unsigned count
        // from wrapping below zero.
        m_floodSent -= std::min<std::uint64_t>(m_floodSent, lines.size());
        m_floodQueue.insert(m_floodQueue.begin(), lines.begin(), lines.end());
    }
    // The live simulation sends what is due now to whoever opens the port next.
}

void ReceiverApp::ServeInput(Clock::time_point now) {
    const std::string input = m_channel.Read();
    if (input.empty()) {
        return;
    }
    for (const ReceiverCommand& command : m_input.Feed(input)) {
        if (!m_simulation) {
            Note("ignored during replay: %s", command.Describe().c_str());
            continue;
        }
        // A flood runs ahead of the wall clock, so its present is the time of the next epoch to be
        // made.
        const std::int64_t simMs =
            m_options.Flooding() ? m_simulation->EpochSimMs(m_nextEpoch) : SimNowMs(now);
        // Starts the wall-clock side of the time to first fix that NoteFirstFix() reports.
        if (command.kind == ReceiverCommand::Kind::NavigationInit) {
            m_restartWall = now;
        }
        Note("%s at %.3f s", command.Describe().c_str(), static_cast<double>(simMs) / 1000.0);
        const std::vector<std::string> reply = m_simulation->Handle(command, simMs);
        if (m_options.Flooding()) {
            // Replies overtake the lines already waiting in the queue.
            m_floodQueue.insert(m_floodQueue.begin(), reply.begin(), reply.end());
        } else {
            for (const std::string& line : reply) {
                m_channel.Offer(line);
            }
        }
    }
}

// Reports the time to first fix on two clocks. At a time scale of 10, a fix after 30 s simulated
// takes about 3 s of wall time.
void ReceiverApp::NoteFirstFix(Clock::time_point now) {
    if (!m_simulation) {
        return;
    }
    const auto first = m_simulation->TakeFirstFix();
    if (!first) {
        return;
    }
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - m_restartWall).count();
    Note("first fix after %s start: %.3f s simulated, %.3f s wall",
         std::string(ReceiverFamily::RestartModeName(first->mode)).c_str(),
         static_cast<double>(first->ttffMs) / 1000.0, static_cast<double>(wallMs) / 1000.0);
    // Open only if a path was given; the line is written even when notes are turned off.
    if (m_ttffLog.IsOpen()) {
        m_ttffLog.Write(
            TtffLog::Line(first->mode, first->ttffMs, wallMs, std::chrono::system_clock::now()));
    }
}

// Wall time since the start, stretched by the time scale: 1500 ms at a scale of 10 is 15000 ms
// simulated.
std::int64_t ReceiverApp::SimNowMs(Clock::time_point now) const {
    const double wallMs = std::chrono::duration<double, std::milli>(now - m_start).count();
    return static_cast<std::int64_t>(wallMs * m_options.timeScale);
}

// At 5 Hz and a time scale of 2 this is 0.1 s. Rate and scale must both be above zero.
ReceiverApp::Clock::duration ReceiverApp::EpochWallPeriod() const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (m_options.rateHz * m_options.timeScale)));
}

// Computed from the start instead of by adding up periods, so the rounding of one period does not
// build up over a long run.
ReceiverApp::Clock::time_point ReceiverApp::EpochWallTime(std::int64_t index) const {
    const double seconds = static_cast<double>(index) / (m_options.rateHz * m_options.timeScale);
    return m_start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Sends every epoch up to the one due now. At 5 Hz and scale 1, 2.35 s after the start gives
// 11.75, so epochs up to 11 go out and the time of epoch 12, 2.4 s, is returned. Epochs are made
// without a listener too; the channel then drops their lines.
ReceiverApp::Clock::time_point ReceiverApp::ProduceLive(Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const auto due =
        static_cast<std::int64_t>(std::floor(elapsed * m_options.rateHz * m_options.timeScale));
    // With epoch 10 next and 15 due, all six are sent; with 16 due, 10 to 15 are skipped and only
    // 16 goes out.
    if (due - m_nextEpoch > kMaxEpochCatchUp) {
        Note("%lld epochs behind, skipping them", static_cast<long long>(due - m_nextEpoch));
        m_nextEpoch = due;
    }
    while (m_nextEpoch <= due) {
        const std::vector<std::string> lines = m_simulation->Epoch(m_nextEpoch);
        // A first fix is logged before its epoch goes out: whoever reads the fix from the
        // terminal finds it in the log already.
        NoteFirstFix(Clock::now());
        for (const std::string& line : lines) {
            m_channel.Offer(line);
        }
        ++m_nextEpoch;
    }
    return EpochWallTime(m_nextEpoch);
}

// Without a limit a flood is never done.
bool ReceiverApp::FloodDone() const {
    return m_options.floodLines && m_floodSent >= *m_options.floodLines;
}

// Sends as fast as the pacer and the backlog allow; simulated time moves on one epoch at each
// refill, whatever the clock says. Returning idle means that no timer is needed and only an event
// can bring more work.
ReceiverApp::Clock::time_point ReceiverApp::ProduceFlood(Clock::time_point now) {
    const auto idle = now + std::chrono::hours(1);
    if (!m_channel.HasListener()) {
        return idle; // a flood waits for its listener, so every line reaches one
    }
    for (int i = 0; i < kMaxLinesPerTurn; ++i) {
        if (FloodDone()) {
            return idle;
        }
        if (m_floodQueue.empty()) {
            for (std::string& line : m_simulation->Epoch(m_nextEpoch++)) {
                m_floodQueue.push_back(std::move(line));
            }
        }
        const std::string& line = m_floodQueue.front();
        // Room is checked before the pacer is asked, so that a line that has to wait does not use
        // up sending time.
        if (!m_channel.HasRoomFor(line.size())) {
            return idle; // wait for the listener to read: woken by POLLOUT
        }
        if (!m_pacer.Take(line.size(), now)) {
            return m_pacer.ReadyAt(line.size());
        }
        // The line is a reference into the queue and must be offered before it is popped.
        m_channel.Offer(line);
        m_floodQueue.pop_front();
        ++m_floodSent;
    }
    // More may be ready: the wait becomes zero, and signals, input and the listener get their look
    // first.
    return now;
}

ReceiverApp::Clock::time_point ReceiverApp::ProduceReplay(Clock::time_point now) {
    const auto idle = now + std::chrono::hours(1);
    if (m_replayDone) {
        return idle;
    }
    if (!m_channel.HasListener()) {
        return idle; // paused until a listener comes, then it goes on where it was
    }
    int epochs = 0;
    // The count is compared before it is raised, so one call sends up to six epochs.
    while (now >= m_nextReplay && epochs++ <= kMaxEpochCatchUp) {
        for (const std::string_view line : m_replay.NextEpoch()) {
            m_channel.Offer(line);
        }
        m_nextReplay += EpochWallPeriod();
        if (m_replay.AtEnd()) {
            if (!m_options.loop) {
                Note("replay finished");
                m_replayDone = true;
                return idle;
            }
            m_replay.Rewind();
        }
    }
    // Still behind after those: the schedule moves to one period from now, while the place in the
    // capture is kept. Unlike the live simulation, a late replay is delayed and skips no epochs.
    if (now >= m_nextReplay) {
        m_nextReplay = now + EpochWallPeriod();
    }
    return m_nextReplay;
}

// Sends the capture as plain bytes, without regard to lines or epochs, at the pace of the baud
// rate.
ReceiverApp::Clock::time_point ReceiverApp::ProduceReplayRaw(Clock::time_point now) {
    const auto idle = now + std::chrono::hours(1);
    if (m_replayDone || !m_channel.HasListener()) {
        return idle;
    }
    for (int i = 0; i < kMaxLinesPerTurn; ++i) {
        if (m_replay.AtEnd()) {
            if (!m_options.loop) {
                Note("replay finished");
                m_replayDone = true;
                return idle;
            }
            m_replay.Rewind();
        }
        // The last chunk is what remains: 600 bytes go as 256, 256 and 88. The check for the end
        // above keeps it from being zero.
        const std::size_t chunk = std::min(kRawChunk, m_replay.RemainingBytes());
        if (!m_channel.HasRoomFor(chunk)) {
            return idle;
        }
        if (!m_pacer.Take(chunk, now)) {
            return m_pacer.ReadyAt(chunk);
        }
        // The source is advanced only after both checks have passed, so a chunk that must wait is
        // still there next time.
        m_channel.Offer(m_replay.NextBytes(chunk));
    }
    return now;
}

void ReceiverApp::ReportStats() const {
    const CommandReader::Stats& in = m_input.Statistics();
    const PtyChannel::Stats& out = m_channel.Statistics();
    // The casts match %llu on platforms where std::uint64_t is unsigned long.
    Note("in: %llu lines, %llu frames, %llu accepted, %llu bad checksum, %llu malformed, "
         "%llu too long, %llu not for a %s receiver; out: %llu bytes sent, %llu dropped, "
         "%llu taken back unread",
         static_cast<unsigned long long>(in.lines), static_cast<unsigned long long>(in.frames),
         static_cast<unsigned long long>(in.accepted),
         static_cast<unsigned long long>(in.badChecksum),
         static_cast<unsigned long long>(in.malformed),
         static_cast<unsigned long long>(in.overlong), static_cast<unsigned long long>(in.notTaken),
         std::string(ReceiverFamily::NameOf(m_options.protocol)).c_str(),
         static_cast<unsigned long long>(out.bytesSent),
         static_cast<unsigned long long>(out.bytesDropped),
         static_cast<unsigned long long>(out.bytesTakenBack));
}
