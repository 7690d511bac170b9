/*
 * Writes epochs as a GPX document to a stdio stream, which this code never closes. Add writes the
 * header on its first call and opens or closes segments as positions come and go; Finish must come
 * last, and once. All output passes through Put, which writes nothing more after a failure, so a
 * caller can wait for Finish's result and then ask Error.
 */
#include "tools/GpxWriter.h"

#include "tools/cli/DecimalText.h"
#include "tools/cli/MarkupText.h"

#include <cerrno>
#include <utility>

namespace {

constexpr int kDegrees = 9, kMetres = 3, kDop = 2;

// GPX longitudes run from -180 up to, not including, 180: the same meridian.
double Longitude(double lon) {
    // 180 becomes -180 and 190 becomes -170; only one turn is taken off.
    return lon >= 180.0 ? lon - 360.0 : lon;
}

std::string Fix(const EpochValues& e) {
    // Quality 2 wins over the mode: with mode 3 it still gives "dgps". Modes 0 and 1 both end as
    // "none".
    if (e.quality && *e.quality == 2)
        return "dgps";
    return e.mode == 3 ? "3d" : e.mode == 2 ? "2d" : "none";
}

std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

} // namespace

GpxWriter::GpxWriter(std::FILE* out, std::string creator)
    : m_out(out), m_creator(std::move(creator)) {}

void GpxWriter::Put(const std::string& text) {
    if (m_ok && std::fwrite(text.data(), 1, text.size(), m_out) != text.size()) {
        m_ok = false;
        // Kept at once, as later library calls may change errno.
        m_error = errno;
    }
}

void GpxWriter::Start() {
    if (m_started)
        return;
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"" +
        MarkupText::Escaped(m_creator) +
        "\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk>\n");
    m_started = true;
}

void GpxWriter::Add(const EpochValues& e) {
    Start();
    // Half a position counts as none. The flag makes a run of such epochs close the segment only
    // once.
    if (!e.latitude || !e.longitude) {
        if (m_inSegment)
            Put("</trkseg>\n");
        m_inSegment = false;
        return;
    }
    if (!m_inSegment)
        Put("<trkseg>\n");
    m_inSegment = true;
    std::string point = "<trkpt lat=\"" + DecimalText::Of(*e.latitude, kDegrees) + "\" lon=\"" +
                        DecimalText::Of(Longitude(*e.longitude), kDegrees) + "\">";
    if (e.altitudeMsl)
        point += Element("ele", DecimalText::Of(*e.altitudeMsl, kMetres));
    if (e.time)
        point += Element("time", *e.time);
    if (e.geoidSeparation)
        point += Element("geoidheight", DecimalText::Of(*e.geoidSeparation, kMetres));
    point += Element("fix", Fix(e));
    if (e.satellitesUsed && *e.satellitesUsed >= 0)
        point += Element("sat", std::to_string(*e.satellitesUsed));
    if (e.hdop)
        point += Element("hdop", DecimalText::Of(*e.hdop, kDop));
    if (e.vdop)
        point += Element("vdop", DecimalText::Of(*e.vdop, kDop));
    if (e.pdop)
        point += Element("pdop", DecimalText::Of(*e.pdop, kDop));
    Put(point + "</trkpt>\n");
}

bool GpxWriter::Finish() {
    // A capture without epochs still gets a header and an empty track.
    Start();
    if (m_inSegment)
        Put("</trkseg>\n");
    Put("</trk>\n</gpx>\n");
    m_inSegment = false;
    // Buffered bytes may fail only here, after fwrite has accepted them.
    if (m_ok && std::fflush(m_out) != 0) {
        m_ok = false;
        m_error = errno;
    }
    return m_ok;
}
