#include "tools/ttff/FixSentence.h"

#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaNumber.h"
#include "nmea/SentenceId.h"

#include <charconv>

namespace {

// "ddmm.mmmm" (or "dddmm.mmmm") and its hemisphere as signed degrees; empty for an empty
// field, as a GGA without a fix has.
std::optional<double> Degrees(std::string_view value, std::string_view hemisphere, char negative) {
    if (value.empty())
        return std::nullopt;
    // Read whole, not as atof would: NmeaNumber stops after 10 characters, which a longitude
    // with five decimals already fills, and a campaign wants the position to the last digit.
    const size_t dot = value.find('.');
    const size_t degreeDigits = (dot == std::string_view::npos ? value.size() : dot);
    if (degreeDigits < 2)
        return std::nullopt;
    const std::string_view degrees = value.substr(0, degreeDigits - 2);
    const std::string_view minutes = value.substr(degreeDigits - 2);
    double whole = 0, parts = 0;
    const auto [degreesEnd, degreesError] =
        std::from_chars(degrees.data(), degrees.data() + degrees.size(), whole);
    const auto [minutesEnd, minutesError] =
        std::from_chars(minutes.data(), minutes.data() + minutes.size(), parts);
    // Anything but digits and one point is a damaged field: the position is unknown.
    if ((!degrees.empty() &&
         (degreesError != std::errc() || degreesEnd != degrees.data() + degrees.size())) ||
        minutesError != std::errc() || minutesEnd != minutes.data() + minutes.size())
        return std::nullopt;
    double result = whole + parts / 60.0;
    if (!hemisphere.empty() && hemisphere[0] == negative)
        result = -result;
    return result;
}

} // namespace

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
    gga.latitude = Degrees(fields.Field(2), fields.Field(3), 'S');
    gga.longitude = Degrees(fields.Field(4), fields.Field(5), 'W');
    return gga;
}

std::optional<std::string> FixSentence::VersionText(const char* sentence) {
    const NmeaFieldSpans fields(sentence);
    const std::optional<std::string_view> version = SentenceId::Version(fields.Field(0));
    if (!version)
        return std::nullopt;
    return std::string(*version);
}
