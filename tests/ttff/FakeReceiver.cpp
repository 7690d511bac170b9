/*
 * One background thread both sends and listens: it spends the time until the next epoch reading
 * from the pseudo-terminal, and a line that arrives sets the script index back to 0. That index is
 * local to Run, so m_stop is the only state the destructor's thread shares with it.
 */
#include "FakeReceiver.h"

#include <cstdio>

FakeReceiver::FakeReceiver(Script script) : m_script(std::move(script)) {
    m_thread = std::thread([this] { Run(); });
}

FakeReceiver::~FakeReceiver() {
    // Run sees this only between reads, so the join can take about a period.
    m_stop = true;
    m_thread.join();
}

std::string FakeReceiver::Gga(Epoch epoch) {
    const std::string position = "GPGGA,120001.000,3723.2692,N,12158.3550,W,";
    const std::string body =
        epoch == Epoch::NoFix
            ? "GPGGA,120001.000,,,,,0,00,,,M,0.0,M,,0000"
            : position + (epoch == Epoch::PpsFix ? "3" : "1") + ",08,0.9,22.4,M,0.0,M,,0000";
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    // Flipping one bit keeps the sentence well formed with a checksum that cannot match.
    if (epoch == Epoch::DamagedFix)
        sum ^= 1;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

void FakeReceiver::Run() {
    using Clock = std::chrono::steady_clock;
    size_t step = m_script.afterCommand.size(); // no command yet: fixes
    Clock::time_point next = Clock::now();
    while (!m_stop) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        if (left > 0) {
            // A command starts the script over at the next epoch.
            if (!m_peer.Read(static_cast<int>(left), "\n").empty())
                step = 0;
            continue;
        }
        // Counted from the last deadline, not from now, so delays do not add up.
        next += m_script.period;
        const Epoch epoch =
            step < m_script.afterCommand.size() ? m_script.afterCommand[step++] : Epoch::Fix;
        if (epoch != Epoch::Silent)
            m_peer.Write(Gga(epoch));
    }
}
