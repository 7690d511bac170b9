/*
 * Gathers the sentences of one instant into an epoch of values and hands it to the sink. Read()
 * sorts sentences by type. GGA and RMC carry the time and go through AtTime(), which emits the
 * open epoch when the time changes and opens the next; GSA and GSV add to whatever epoch is open
 * and are dropped when none is. Emit() joins the satellites in view with those used. Sentences
 * must come in stream order, and Finish() must follow the last one, or the last epoch never comes
 * out.
 */
#include "tools/EpochReader.h"

#include "gps/SentenceId.h"
#include "nmea/GgaReading.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/PositionField.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A nautical mile is 1852 m, so 22.4 knots are about 11.52 m/s.
constexpr double kKnotsToMps = 1852.0 / 3600.0;
constexpr int kFirstSatelliteField = 4; // GSV: PRN, elevation, azimuth, SNR from field 4
constexpr int kGsaFirstPrn = 3, kGsaLastPrn = 14;

// A whole field as a number: digits with an optional sign and point, nothing else.
std::optional<double> Number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    double value = 0;
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, ec] =
        std::from_chars(begin, text.data() + text.size(), value, std::chars_format::fixed);
    // Stopping short of the field's end means something else follows, as in "12x" or "1e5", and
    // the whole field is refused.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number without a fractional part: "08" and "8.0" give 8, "8.5" and an empty field give none.
std::optional<int> Whole(std::string_view text) {
    const std::optional<double> v = Number(text);
    if (!v || *v != static_cast<double>(static_cast<long long>(*v)) || *v < -1e9 || *v > 1e9)
        return std::nullopt;
    return static_cast<int>(*v);
}

// Looks at the first n characters only; callers check the length or what follows themselves.
bool Digits(std::string_view text, size_t n) {
    return text.size() >= n &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "hhmmss(.sss)" and "yyyy-mm-dd" as ISO 8601 with milliseconds; none for a damaged time.
std::optional<std::string> IsoTime(const std::string& date, std::string_view time) {
    if (date.empty() || !Digits(time, 6))
        return std::nullopt;
    const int h = (time[0] - '0') * 10 + (time[1] - '0');
    const int m = (time[2] - '0') * 10 + (time[3] - '0');
    const int s = (time[4] - '0') * 10 + (time[5] - '0');
    // Second 60 is let through for a leap second.
    if (h > 23 || m > 59 || s > 60)
        return std::nullopt;
    int ms = 0;
    if (time.size() > 6) {
        if (time[6] != '.' || !Digits(time.substr(7), time.size() - 7))
            return std::nullopt;
        // Cut to milliseconds, not rounded, and filled up with zeros: ".5" gives 500 and ".1239"
        // gives 123.
        const std::string_view fraction = time.substr(7, 3);
        for (size_t i = 0; i < 3; ++i)
            ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    char text[40];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03dZ", date.c_str(), h, m, s, ms);
    return std::string(text);
}

// "ddmmyy" as "yyyy-mm-dd": years 80 to 99 are 1980 to 1999, the rest 2000 to 2079.
std::string IsoDate(std::string_view date) {
    // "230394" gives "1994-03-23". A damaged date gives an empty string, which Rmc() takes as no
    // date.
    if (date.size() != 6 || !Digits(date, 6))
        return {};
    const int d = (date[0] - '0') * 10 + (date[1] - '0');
    const int m = (date[2] - '0') * 10 + (date[3] - '0');
    const int y = (date[4] - '0') * 10 + (date[5] - '0');
    if (d < 1 || d > 31 || m < 1 || m > 12)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y >= 80 ? 1900 + y : 2000 + y, m, d);
    return text;
}

// A pair can be compared, which the lookup in m_inView and the search through m_used need.
std::pair<int, int> Key(const SatelliteKey& k) {
    return {Constellations::Index(k.constellation), k.number};
}

} // namespace

// The switch has no default, so a compiler can warn when a constellation is added; NavIC leaves it
// for the 7 below.
int EpochReader::GnssId(Constellation c) {
    switch (c) {
    case Constellation::GPS:
        return 0;
    case Constellation::SBAS:
        return 1;
    case Constellation::Galileo:
        return 2;
    case Constellation::BeiDou:
        return 3;
    case Constellation::QZSS:
        return 5;
    case Constellation::GLONASS:
        return 6;
    case Constellation::NavIC:
        break;
    }
    return 7;
}

// The offsets keep equal numbers of different constellations apart: GLONASS 1 becomes 65, QZSS 1
// becomes 193 and Galileo 1 becomes 301.
int EpochReader::GpsdPrn(Constellation c, int svid) {
    switch (c) {
    case Constellation::GPS:
    case Constellation::SBAS: // NMEA's 33-64, as gpsd keeps them; their svid is the PRN, 120-151
        return svid;
    case Constellation::GLONASS:
        return svid + 64;
    case Constellation::QZSS:
        return svid + 192;
    case Constellation::Galileo:
        return svid + 300;
    case Constellation::BeiDou:
        return svid + 400;
    case Constellation::NavIC:
        break;
    }
    return svid + 800;
}

void EpochReader::Read(const char* sentence) {
    const NmeaFieldSpans f(sentence);
    const std::string_view id = f.Field(0);
    // Kept across epochs, so each epoch emitted from now on carries the latest version.
    if (const auto version = SentenceId::Version(id))
        m_version = std::string(*version);
    const std::string_view type = SentenceId::Type(id, m_anyTalker);
    // The two letters after the "$": "GP" of "$GPGGA".
    const std::string_view talker = id.size() >= 3 ? id.substr(1, 2) : std::string_view();
    if (type == "GGA")
        Gga(f, talker);
    else if (type == "RMC")
        Rmc(f, talker);
    else if (type == "GSA")
        Gsa(f, id);
    else if (type == "GSV")
        Gsv(f, id);
}

// Times are compared as text, so "123519" and "123519.00" are two epochs. The time is copied
// because the view points into a sentence that does not outlast the call.
void EpochReader::AtTime(std::string_view t, std::string_view talker) {
    if (m_open && t != m_time)
        Emit();
    if (!m_open) {
        m_epoch = EpochValues{};
        m_inView.clear();
        m_used.clear();
        m_open = true;
        m_time = std::string(t);
    }
    if (m_epoch.talker.empty())
        m_epoch.talker = std::string(talker);
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
void EpochReader::Gga(const NmeaFieldSpans& f, std::string_view talker) {
    const GgaReading gga(f);
    const GgaReading::Texts& text = gga.Text();
    AtTime(text.time, talker);
    m_epoch.quality = Whole(text.quality);
    m_epoch.satellitesUsed = Whole(text.satellitesUsed);
    // Fills a gap only, while Gsa() overwrites: the HDOP of a GSA wins whichever of the two comes
    // first.
    if (const auto hdop = Number(text.hdop); hdop && !m_epoch.hdop)
        m_epoch.hdop = hdop;
    if (!gga.IsFix()) {
        // Only an unset mode becomes 1, so this sentence does not lower a mode that another one of
        // the epoch has given.
        if (m_epoch.mode == 0)
            m_epoch.mode = 1;
        return;
    }
    const auto lat = gga.Latitude();
    const auto lon = gga.Longitude();
    // Both or neither, so a damaged coordinate is not paired with one from another sentence.
    if (lat && lon) {
        m_epoch.latitude = lat;
        m_epoch.longitude = lon;
    }
    // A missing unit is read as metres; with any other unit the altitude is left alone rather than
    // converted.
    if (text.altitudeUnit == "M" || text.altitudeUnit.empty())
        m_epoch.altitudeMsl = Number(text.altitude);
    if (text.geoidUnit == "M" || text.geoidUnit.empty())
        m_epoch.geoidSeparation = Number(text.geoidSeparation);
    // Without a mode of 2 or 3 so far, an altitude makes the fix 3D. A GSA later in the epoch may
    // still replace this.
    if (m_epoch.mode < 2)
        m_epoch.mode = m_epoch.altitudeMsl ? 3 : 2;
}

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
void EpochReader::Rmc(const NmeaFieldSpans& f, std::string_view talker) {
    AtTime(f.Field(1), talker);
    // Read before the status, so an RMC without a fix still gives the date. It holds for later
    // epochs until another valid one comes.
    if (const std::string date = IsoDate(f.Field(9)); !date.empty())
        m_date = date;
    if (f.Field(2) != "A") {
        if (m_epoch.mode == 0)
            m_epoch.mode = 1;
        return;
    }
    // A position already taken from a GGA stays, and a GGA after this RMC overwrites it, so the
    // GGA's is preferred in either order.
    if (!m_epoch.latitude) {
        const auto lat =
            PositionField::Degrees(f.Field(3), f.Field(4), PositionField::Axis::Latitude);
        const auto lon =
            PositionField::Degrees(f.Field(5), f.Field(6), PositionField::Axis::Longitude);
        if (lat && lon) {
            m_epoch.latitude = lat;
            m_epoch.longitude = lon;
        }
    }
    if (const auto knots = Number(f.Field(7)); knots && *knots >= 0)
        m_epoch.speedMps = *knots * kKnotsToMps;
    if (const auto track = Number(f.Field(8)); track && *track >= 0 && *track < 360)
        m_epoch.trackDeg = track;
    // An RMC has no altitude, so alone it shows no more than a 2D fix.
    if (m_epoch.mode < 2)
        m_epoch.mode = 2;
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
void EpochReader::Gsa(const NmeaFieldSpans& f, std::string_view id) {
    if (!m_open)
        return;
    if (const auto mode = Whole(f.Field(2)); mode && *mode >= 1 && *mode <= 3)
        m_epoch.mode = *mode; // the receiver's own word on the fix's dimensions
    m_epoch.pdop = Number(f.Field(15));
    if (const auto hdop = Number(f.Field(16)))
        m_epoch.hdop = hdop;
    m_epoch.vdop = Number(f.Field(17));
    // The system ID goes first because a combined talker such as GN does not tell the
    // constellation; without one the talker decides.
    Constellations::Numbering numbering = Constellations::OfSystemId(f.Field(18));
    if (numbering == Constellations::Numbering::None)
        numbering = Constellations::OfTalker(id[1], id[2]);
    // An empty slot is skipped and does not end the list. Several GSA sentences, one for each
    // constellation, add up in m_used.
    for (int i = kGsaFirstPrn; i <= kGsaLastPrn; ++i) {
        SatelliteKey key{};
        if (const auto n = Whole(f.Field(i)); n && Constellations::Key(numbering, *n, key))
            m_used.push_back(Key(key));
    }
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75
void EpochReader::Gsv(const NmeaFieldSpans& f, std::string_view id) {
    if (!m_open)
        return;
    // Set even when no satellite follows, so an empty sky differs from an epoch without any GSV.
    m_epoch.satellitesSeen = true;
    const Constellations::Numbering numbering = Constellations::OfTalker(id[1], id[2]);
    // NMEA 4.10 adds a signal ID after the groups of four; it is no satellite.
    int end = f.Count();
    // With 21 fields, (21 - 4) % 4 is 1 and the last is left out; otherwise it would be read as
    // the number of one more satellite.
    if (end > kFirstSatelliteField && (end - kFirstSatelliteField) % 4 == 1)
        --end;
    for (int i = kFirstSatelliteField; i < end; i += 4) {
        SatelliteKey key{};
        const auto n = Whole(f.Field(i));
        if (!n || !Constellations::Key(numbering, *n, key))
            continue;
        // Finds the satellite's entry or makes it, so a repeat on another signal updates the same
        // one, and a field that is empty or out of range leaves the earlier value.
        SatelliteValue& s = m_inView[Key(key)];
        s.constellation = key.constellation;
        s.svid = key.number;
        if (const auto el = Whole(f.Field(i + 1)); el && *el >= -90 && *el <= 90)
            s.elevationDeg = el;
        if (const auto az = Whole(f.Field(i + 2)); az && *az >= 0 && *az < 360)
            s.azimuthDeg = az;
        // A satellite seen on several signals keeps its strongest.
        if (const auto snr = Whole(f.Field(i + 3)); snr && *snr >= 0 && *snr <= 99)
            s.snrDbHz = s.snrDbHz ? std::max(*s.snrDbHz, *snr) : *snr;
    }
}

void EpochReader::Emit() {
    if (!m_open)
        return;
    // Made only now, so a GGA that came before its RMC gets that RMC's date, also across midnight.
    m_epoch.time = IsoTime(m_date, m_time);
    m_epoch.version = m_version;
    for (auto& [key, s] : m_inView) {
        // Marked at the end because GSA and GSV may come in either order. A used satellite that no
        // GSV listed is not added.
        s.used = std::find(m_used.begin(), m_used.end(), key) != m_used.end();
        m_epoch.satellites.push_back(s);
    }
    m_sink(m_epoch);
    // With the epoch closed, a second Finish() emits nothing.
    m_open = false;
}

void EpochReader::Finish() {
    Emit();
}
