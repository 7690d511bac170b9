/*
 * The constructor takes views of fields 1 to 12 from spans already found, and the numbers are
 * parsed from those views at each call that asks for them. Read runs the same checks once and
 * gathers the results into Values, whose quality is a copy of the text.
 */
#include "nmea/GgaReading.h"

#include "control/StartRule.h"
#include "gps/SentenceId.h"
#include "nmea/NmeaNumber.h"
#include "nmea/PositionField.h"

namespace {

std::optional<int> WholeNumber(std::string_view text) {
    // NmeaNumber reads an empty text as 0, so emptiness is tested first: "" gives none, "08" gives
    // 8.
    if (text.empty())
        return std::nullopt;
    return NmeaNumber::ToInt(text);
}

std::optional<double> Number(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return NmeaNumber::ToDouble(text);
}

} // namespace

// Filled by position, so the order here must follow the declaration of Texts; a field the sentence
// lacks becomes an empty view.
GgaReading::GgaReading(const NmeaFieldSpans& f)
    : m_texts{f.Field(1), f.Field(2), f.Field(3), f.Field(4),  f.Field(5),  f.Field(6),
              f.Field(7), f.Field(8), f.Field(9), f.Field(10), f.Field(11), f.Field(12)} {}

bool GgaReading::IsGga(std::string_view sentence, bool anyTalker) {
    return SentenceId::Type(SentenceId::Of(sentence), anyTalker) == "GGA";
}

bool GgaReading::IsFix() const {
    return StartRule::IsFixQuality(m_texts.quality);
}

std::optional<double> GgaReading::Latitude() const {
    return PositionField::Degrees(m_texts.latitude, m_texts.north, PositionField::Axis::Latitude);
}

std::optional<double> GgaReading::Longitude() const {
    return PositionField::Degrees(m_texts.longitude, m_texts.east, PositionField::Axis::Longitude);
}

GgaReading::Values GgaReading::Read() const {
    Values v;
    v.quality = std::string(m_texts.quality);
    v.fix = IsFix();
    v.satellitesUsed = WholeNumber(m_texts.satellitesUsed);
    v.hdop = Number(m_texts.hdop);
    v.latitude = Latitude();
    v.longitude = Longitude();
    v.altitudeMslM = Number(m_texts.altitude);
    v.geoidSeparationM = Number(m_texts.geoidSeparation);
    return v;
}
