#include "tools/ttff/MultiCampaign.h"

#include "gps/ReceiverFamily.h"
#include "tools/ttff/OtherReaders.h"
#include "tools/ttff/TtffLink.h"

#include <algorithm>
#include <barrier>
#include <mutex>
#include <thread>
#include <utility>

MultiCampaign::MultiCampaign(std::vector<Receiver> receivers, StartCampaign::Settings settings,
                             int retries, double waitPortS, const std::atomic<int>& stop)
    : m_receivers(std::move(receivers)), m_settings(std::move(settings)), m_retries(retries),
      m_waitPortS(waitPortS), m_stop(stop) {}

void MultiCampaign::Run(const std::function<void(size_t, const StartRecord&)>& onStart) {
    // Readers that took no lock are looked for on every receiver's port in one pass over the
    // processes per start (a pass per port would cost as many times as much): by the last
    // receiver to be ready, while the others wait to be released.
    std::vector<OtherReaders> watches;
    std::vector<std::string> devices;
    for (const Receiver& r : m_receivers) {
        std::string ignored;
        devices.push_back(TtffLink::DeviceFor(r.port, ignored));
        watches.emplace_back(devices.back());
    }
    int phase = 0;
    auto look = [&]() noexcept {
        ++phase;
        // Once all have ended, the last drop completes a phase that is no start.
        if (phase > m_settings.count)
            return;
        try {
            const auto openers = DeviceOpeners::OfEach(devices);
            for (size_t k = 0; k < watches.size(); ++k)
                watches[k].Note(phase, openers[k]);
        } catch (...) {
            // Out of memory for a list of processes: this look is missed, not the start.
        }
    };
    // Each receiver meets the others here once per start, just before its command; one that
    // leaves the campaign drops out, so that the rest are never held for it.
    std::barrier meeting(static_cast<std::ptrdiff_t>(m_receivers.size()), look);
    std::mutex reporting;
    std::vector<std::thread> threads;
    threads.reserve(m_receivers.size());
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        threads.emplace_back([this, i, &meeting, &reporting, &onStart] {
            Receiver& r = m_receivers[i];
            r.sent.assign(static_cast<size_t>(m_settings.count), std::nullopt);
            TtffLink link(r.port, r.baud, m_retries);
            std::string error;
            if (!link.AwaitDevice(m_waitPortS, m_stop) || !link.Open(error)) {
                r.end = m_stop.load() != 0 ? StartCampaign::End::Interrupted
                                           : StartCampaign::End::PortLost;
                r.error = error.empty() ? r.port + ": not there" : error;
                r.header.port = r.port;
                r.header.baud = r.baud;
                r.header.protocol = std::string(r.protocol.Name());
                r.header.mode = std::string(ReceiverFamily::RestartModeName(m_settings.mode));
                r.header.ended = StartCampaign::EndName(r.end);
                meeting.arrive_and_drop();
                return;
            }
            StartCampaign::Settings settings = m_settings;
            // One progress line cannot be redrawn by several threads; the program prints a
            // line per finished start instead.
            settings.progress = nullptr;
            settings.progressIsTerminal = false;
            settings.sayPrefix = r.port + ": ";
            settings.beforeStart = nullptr;
            settings.beforeSend = [&meeting, &r](int number) {
                meeting.arrive_and_wait();
                r.sent[static_cast<size_t>(number - 1)] = Clock::now();
            };
            StartCampaign campaign(link, std::move(settings), m_stop);
            r.protocolSource = campaign.ChooseProtocol(r.protocol);
            r.end = campaign.Run([&](const StartRecord& start) {
                const std::lock_guard<std::mutex> lock(reporting);
                onStart(i, start);
            });
            meeting.arrive_and_drop();

            r.starts = campaign.Starts();
            r.summary = CampaignSummary::Of(r.starts);
            campaign.Describe(r.header, r.summary);
            r.header.port = r.port;
            r.header.baud = r.baud;
            r.header.protocolSource = r.protocolSource;
            r.header.protocol =
                r.starts.empty() ? std::string(r.protocol.Name()) : *r.starts.front().protocol;
            r.header.versionText = campaign.VersionText();
            r.header.mode = std::string(ReceiverFamily::RestartModeName(m_settings.mode));
            r.header.ended = StartCampaign::EndName(r.end);
            if (r.end == StartCampaign::End::PortLost)
                r.error = campaign.Error();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        m_receivers[i].header.warnings = watches[i].Warnings();
        m_receivers[i].sharedPort = watches[i].Found();
    }
}

std::vector<MultiCampaign::Spread> MultiCampaign::Spreads() const {
    std::vector<Spread> spreads;
    for (size_t n = 0; n < static_cast<size_t>(m_settings.count); ++n) {
        std::optional<Clock::time_point> first, last;
        int receivers = 0;
        for (const Receiver& r : m_receivers) {
            if (n >= r.sent.size() || !r.sent[n])
                continue;
            ++receivers;
            first = first ? std::min(*first, *r.sent[n]) : *r.sent[n];
            last = last ? std::max(*last, *r.sent[n]) : *r.sent[n];
        }
        if (receivers < 2)
            continue;
        spreads.push_back({static_cast<int>(n + 1), receivers,
                           std::chrono::duration<double, std::micro>(*last - *first).count()});
    }
    return spreads;
}
