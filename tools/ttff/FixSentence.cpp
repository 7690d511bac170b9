/*
 * Picks out the GGA sentences and turns their fields into typed values, and draws the version text
 * from the receiver's own sentence. Number fields that are empty stay unset, which keeps a missing
 * value apart from a zero.
 */
#include "tools/ttff/FixSentence.h"

#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaNumber.h"
#include "nmea/PositionField.h"
#include "nmea/SentenceId.h"

// The identifier ends at the first comma or asterisk; with neither, the whole sentence is taken as
// the identifier.
bool FixSentence::IsGga(std::string_view sentence, bool anyTalker) {
    const std::string_view id = sentence.substr(0, sentence.find_first_of(",*"));
    return SentenceId::Type(id, anyTalker) == "GGA";
}

FixSentence::Gga FixSentence::ReadGga(const char* sentence) {
    const NmeaFieldSpans fields(sentence);
    Gga gga;
    gga.quality = std::string(fields.Field(6));
    if (!fields.Field(7).empty())
        gga.satellitesUsed = NmeaNumber::ToInt(fields.Field(7));
    if (!fields.Field(8).empty())
        gga.hdop = NmeaNumber::ToDouble(fields.Field(8));
    // A field that cannot be a position (beyond 90° or 180°, minutes of 60, a sign) is unknown.
    gga.latitude =
        PositionField::Degrees(fields.Field(2), fields.Field(3), PositionField::Axis::Latitude);
    gga.longitude =
        PositionField::Degrees(fields.Field(4), fields.Field(5), PositionField::Axis::Longitude);
    if (!fields.Field(9).empty())
        gga.altitudeMslM = NmeaNumber::ToDouble(fields.Field(9));
    if (!fields.Field(11).empty())
        gga.geoidSeparationM = NmeaNumber::ToDouble(fields.Field(11));
    return gga;
}

std::optional<std::string> FixSentence::VersionText(const char* sentence) {
    const NmeaFieldSpans fields(sentence);
    const std::optional<std::string_view> version = SentenceId::Version(fields.Field(0));
    if (!version)
        return std::nullopt;
    // Copied into a string, so the result does not depend on the sentence's buffer.
    return std::string(*version);
}
