/*
 * Writes each epoch through m_out, either as JSON lines or as a CSV row. In JSON an epoch becomes
 * a TPV object, followed by a SKY object if a GSV was read, each on its own line. An absent value
 * is left out of the JSON but keeps an empty cell in CSV, so the columns stay in place. Nothing
 * here flushes m_out; that is left to its owner.
 */
#include "tools/ValuesWriter.h"

#include "tools/EpochReader.h"
#include "tools/cli/DecimalText.h"

#include <string>

namespace {

// Both formats take their decimals from here, so a value reads the same in either.
std::string Text(double value, int decimals) {
    return DecimalText::Of(value, decimals);
}

// Decimals: positions to 1e-9 degrees (0.1 mm), heights and speeds to the millimetre.
constexpr int kDegrees = 9, kMetres = 3, kDop = 2, kTrack = 2;

// The comma comes first, so the object must already hold a member. That is why Tpv and Sky begin
// with members that are always written.
void Member(JsonWriter& o, const char* key, const std::optional<double>& v, int decimals) {
    if (!v)
        return;
    o.Raw(',');
    o.Key(key);
    o.Raw(Text(*v, decimals));
}

void Member(JsonWriter& o, const char* key, const std::optional<int>& v) {
    if (!v)
        return;
    o.Raw(',');
    o.Key(key);
    o.Int(*v);
}

// Empty for an absent value, so that it cannot be read as a measured 0.
std::string Cell(const std::optional<double>& v, int decimals) {
    return v ? Text(*v, decimals) : std::string();
}

std::string Cell(const std::optional<int>& v) {
    return v ? std::to_string(*v) : std::string();
}

} // namespace

const char* ValuesWriter::CsvHeader() {
    // The names must keep the order of the cells in CsvRow; a new column has to be added in both.
    return "time,talker,mode,quality,lat,lon,alt_msl_m,speed_m_s,track_deg,hdop,pdop,vdop,"
           "satellites_in_view,satellites_used,version";
}

void ValuesWriter::Write(const EpochValues& epoch) {
    if (m_format == Format::Csv) {
        CsvRow(epoch);
        return;
    }
    Tpv(epoch);
    // A GSV that listed no satellites still gives a SKY object, with an empty array.
    if (epoch.satellitesSeen)
        Sky(epoch);
}

void ValuesWriter::Tpv(const EpochValues& e) {
    m_out.Raw("{\"class\":\"TPV\",\"talker\":");
    // String escapes the text; the explicit view selects its overload for bytes.
    m_out.String(std::string_view(e.talker));
    m_out.Raw(",\"mode\":");
    m_out.Int(e.mode);
    if (e.time) {
        m_out.Raw(",\"time\":");
        m_out.String(std::string_view(*e.time));
    }
    Member(m_out, "quality", e.quality);
    Member(m_out, "lat", e.latitude, kDegrees);
    Member(m_out, "lon", e.longitude, kDegrees);
    Member(m_out, "altMSL", e.altitudeMsl, kMetres);
    // Height above the ellipsoid is the sum of the two: 100.0 and 47.5 give 147.500. With either
    // missing there is no sum to give.
    if (e.altitudeMsl && e.geoidSeparation)
        Member(m_out, "altHAE", *e.altitudeMsl + *e.geoidSeparation, kMetres);
    Member(m_out, "geoidSep", e.geoidSeparation, kMetres);
    Member(m_out, "speed", e.speedMps, kMetres);
    Member(m_out, "track", e.trackDeg, kTrack);
    if (e.version) {
        m_out.Raw(",\"version\":");
        m_out.String(std::string_view(*e.version));
    }
    m_out.Raw("}\n");
}

void ValuesWriter::Sky(const EpochValues& e) {
    m_out.Raw("{\"class\":\"SKY\"");
    if (e.time) {
        m_out.Raw(",\"time\":");
        m_out.String(std::string_view(*e.time));
    }
    Member(m_out, "hdop", e.hdop, kDop);
    Member(m_out, "pdop", e.pdop, kDop);
    Member(m_out, "vdop", e.vdop, kDop);
    // Counted from the flags rather than taken from GGA's satellitesUsed, so uSat agrees with the
    // "used" members listed below it.
    int used = 0;
    for (const SatelliteValue& s : e.satellites)
        used += s.used ? 1 : 0;
    m_out.Raw(",\"nSat\":");
    m_out.Int(static_cast<long long>(e.satellites.size()));
    m_out.Raw(",\"uSat\":");
    m_out.Int(used);
    m_out.Raw(",\"satellites\":[");
    bool first = true;
    for (const SatelliteValue& s : e.satellites) {
        // Only the first element goes without a comma before it, which keeps the array valid at
        // any length.
        m_out.Raw(first ? "{\"PRN\":" : ",{\"PRN\":");
        first = false;
        m_out.Int(EpochReader::GpsdPrn(s.constellation, s.svid));
        Member(m_out, "el", s.elevationDeg);
        Member(m_out, "az", s.azimuthDeg);
        Member(m_out, "ss", s.snrDbHz);
        m_out.Raw(",\"used\":");
        m_out.Bool(s.used);
        m_out.Raw(",\"gnssid\":");
        m_out.Int(EpochReader::GnssId(s.constellation));
        m_out.Raw(",\"svid\":");
        // An SBAS satellite's number within its system is its PRN, NMEA's number plus 87.
        m_out.Int(s.constellation == Constellation::SBAS ? s.svid + 87 : s.svid);
        m_out.Raw('}');
    }
    m_out.Raw("]}\n");
}

void ValuesWriter::CsvRow(const EpochValues& e) {
    // The header goes out just before the first row, so a run without epochs writes none here.
    if (!m_headerWritten) {
        m_out.Raw(CsvHeader());
        m_out.Raw('\n');
        m_headerWritten = true;
    }
    int used = 0;
    for (const SatelliteValue& s : e.satellites)
        used += s.used ? 1 : 0;
    // The version text is the receiver's: quoted, with quotes doubled, as CSV has it.
    std::string version;
    if (e.version) {
        version = "\"";
        // The text 5"A becomes "5""A" in its cell. The outer quotes also keep commas and line
        // breaks inside it.
        for (const char c : *e.version)
            version += c == '"' ? std::string("\"\"") : std::string(1, c);
        version += "\"";
    }
    // The two satellite cells stay empty unless a GSV was read, so a 0 in view means that one was
    // read and listed none. Numbers come without quotes, as they hold no commas.
    const std::string row =
        (e.time ? *e.time : std::string()) + "," + e.talker + "," + std::to_string(e.mode) + "," +
        Cell(e.quality) + "," + Cell(e.latitude, kDegrees) + "," + Cell(e.longitude, kDegrees) +
        "," + Cell(e.altitudeMsl, kMetres) + "," + Cell(e.speedMps, kMetres) + "," +
        Cell(e.trackDeg, kTrack) + "," + Cell(e.hdop, kDop) + "," + Cell(e.pdop, kDop) + "," +
        Cell(e.vdop, kDop) + "," +
        (e.satellitesSeen ? std::to_string(e.satellites.size()) : std::string()) + "," +
        (e.satellitesSeen ? std::to_string(used) : std::string()) + "," + version + "\n";
    m_out.Raw(row);
}
