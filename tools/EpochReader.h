#pragma once
// Reads sentences into epochs of values (EpochValues): an epoch is what arrives from one GGA or
// RMC time to the next, so the GSA and GSV sentences after a fix belong to its epoch. A field
// that cannot be true (a latitude of 100°, a sign in a position) gives no value: the numbers
// are for programs that cannot tell. Which sentences are read at all (their checksums, the
// talkers) is the caller's gate's to say (nmea/SentenceGate).
//
// Satellites are numbered as gpsd's clients expect them (EpochReader::GpsdPrn), beside their
// constellation and number within it.
#include "tools/EpochValues.h"

#include <functional>
#include <map>
#include <string_view>
#include <utility>

class EpochReader {
public:
    using Sink = std::function<void(const EpochValues&)>;

    // anyTalker: every talker's sentences, merged; otherwise the GP talker's alone.
    EpochReader(bool anyTalker, Sink sink) : m_anyTalker(anyTalker), m_sink(std::move(sink)) {}

    // A sentence from its '$', zero-terminated, as the byte rules give it.
    void Read(const char* sentence);
    void SetAnyTalker(bool anyTalker) { m_anyTalker = anyTalker; }
    // The end of the stream: the last epoch is complete.
    void Finish();

    // gpsd's numbering: GPS 1-32, SBAS 120-158, GLONASS 65-96, QZSS 193-202, Galileo 301-336,
    // BeiDou 401-463, NavIC 801-814.
    static int GpsdPrn(Constellation c, int svid);
    // gpsd's GNSS ids: 0 GPS, 1 SBAS, 2 Galileo, 3 BeiDou, 5 QZSS, 6 GLONASS, 7 NavIC.
    static int GnssId(Constellation c);

private:
    void Gga(const class NmeaFieldSpans& f, std::string_view talker);
    void Rmc(const class NmeaFieldSpans& f, std::string_view talker);
    void Gsa(const class NmeaFieldSpans& f, std::string_view id);
    void Gsv(const class NmeaFieldSpans& f, std::string_view id);
    // A GGA or RMC of time t: a new time completes the epoch before it.
    void AtTime(std::string_view t, std::string_view talker);
    void Emit();

    bool m_anyTalker;
    Sink m_sink;
    EpochValues m_epoch;
    bool m_open = false; // an epoch has begun
    std::string m_time;  // its hhmmss(.ss)
    std::string m_date;  // the last RMC date, yyyy-mm-dd
    std::optional<std::string> m_version;
    std::map<std::pair<int, int>, SatelliteValue> m_inView; // (constellation, number)
    std::vector<std::pair<int, int>> m_used;
};
