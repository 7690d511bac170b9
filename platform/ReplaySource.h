#pragma once
// A capture played back as if its receiver were on the line: an output log of Fixora's or any
// NMEA file, line by line, at its recorded pace. An epoch is the run of lines that share one
// GGA or RMC time; the next epoch follows after the difference of the times (divided by the
// speed), or a second where the file holds no time or the time jumps back or by more than a
// minute. A line that ends with a bare line feed is sent with CR LF, as a receiver sends it.
// At the end the source stays open and quiet (or starts again with loop). Commands are
// refused: a file cannot answer them.
#include "ByteSource.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ReplaySource : public ByteSource {
public:
    static std::shared_ptr<ReplaySource> Open(const std::string& port, const std::string& name,
                                              const std::string& file, bool loop, double speed);
    ~ReplaySource() override;

    // The file's lines grouped by epoch, each with the wait before it in milliseconds at
    // speed 1: what the feeder plays.
    struct Epoch {
        long long delayMs;
        std::string bytes;
    };
    static std::vector<Epoch> Epochs(const std::string& capture);
    // The time of day, in milliseconds, of a GGA or RMC sentence; -1 for any other line.
    static long long EpochTime(const std::string& line);

private:
    ReplaySource(int fd, int feedFd, std::string name, std::string file, std::vector<Epoch> epochs,
                 bool loop, double speed);
    std::string RefusesWrites() const override;
    void Release() override;
    void Feed();
    // Waits ms at the replay's speed; false once the source is closing.
    bool Pause(long long ms);

    const int m_feedFd;
    const std::string m_file;
    const std::vector<Epoch> m_epochs;
    const bool m_loop;
    const double m_speed;
    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    std::thread m_feeder;
};
