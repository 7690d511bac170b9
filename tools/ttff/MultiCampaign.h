#pragma once
// A campaign over several receivers at once, under the same sky: each receiver has its own
// link, its own start loop (StartCampaign, as for one receiver) and its own thread, so that
// its fix is waited for as closely as one receiver's is. The loops meet before each command:
// every receiver still in the campaign has read what was waiting, then all are released
// together and each writes its own family's restart at once. The instant each write began is
// kept, so that the spread of the commands can be reported.
//
// A start ends for the campaign when every receiver has fixed, timed out, failed or ended
// unconfirmed. A receiver that hangs up fails its start and is reopened with its own retries;
// the next start waits for it, so that all restart together again. One that stays lost (or
// never opened) leaves the campaign; the others go on.
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/StartCampaign.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class MultiCampaign {
public:
    using Clock = StartCampaign::Clock;

    struct Receiver {
        // As asked for.
        std::string port;
        ProtocolChoice protocol;
        int baud = 57600;
        // As it went.
        std::string protocolSource = "given";
        StartCampaign::End end = StartCampaign::End::Done;
        std::string error; // why it left the campaign, when it did
        std::vector<StartRecord> starts;
        CampaignHeader header;
        CampaignSummary summary;
        bool sharedPort = false; // another program had the port open meanwhile
        // The instant each start's command began to be written, by start number from 1.
        std::vector<std::optional<Clock::time_point>> sent;
    };

    // The spread of one start's commands: from the first write to the last.
    struct Spread {
        int number = 0;
        int receivers = 0;
        double spreadUs = 0;
    };

    MultiCampaign(std::vector<Receiver> receivers, StartCampaign::Settings settings, int retries,
                  double waitPortS, const std::atomic<int>& stop);

    // Runs every receiver's starts on its own thread, and returns when all have ended. Each
    // finished start goes to onStart with its receiver's index, one at a time.
    void Run(const std::function<void(size_t, const StartRecord&)>& onStart);

    const std::vector<Receiver>& Receivers() const { return m_receivers; }
    // The starts at which two or more receivers were sent their commands.
    std::vector<Spread> Spreads() const;

    static constexpr size_t kMostReceivers = 8;

private:
    std::vector<Receiver> m_receivers;
    StartCampaign::Settings m_settings;
    int m_retries;
    double m_waitPortS;
    const std::atomic<int>& m_stop;
};
