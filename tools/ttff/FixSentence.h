#pragma once
// What a campaign reads from the receiver's sentences: a GGA's fix (quality, satellites,
// HDOP, position) and the version text of the receiver's own sentence. Fields are cut and
// numbers read exactly as the application's parser does, so a campaign and the Settings page
// see the same fix.
#include <optional>
#include <string>
#include <string_view>

class FixSentence {
public:
    struct Gga {
        std::string quality; // the field's text: "1", "2" and "6" are fixes
        std::optional<int> satellitesUsed;
        std::optional<double> hdop;
        std::optional<double> latitude; // degrees, north and east positive
        std::optional<double> longitude;
        // Field 9, the antenna's height above mean sea level (the geoid), and field 11, the
        // geoid's height above the ellipsoid; both in metres.
        std::optional<double> altitudeMslM;
        std::optional<double> geoidSeparationM;
    };

    // A GGA of the GPS talker ($GPGGA); with anyTalker, of any ($GNGGA, $GLGGA, ...).
    static bool IsGga(std::string_view sentence, bool anyTalker);
    // The sentence must be zero-terminated (the reader's buffers are).
    static Gga ReadGga(const char* sentence);
    // The version text: field 0 from the fifth character of the token "FTXTQYM" on, as the
    // Information page shows it ("$PFTXTQYM-FIX-SIM-1.0" gives "QYM-FIX-SIM-1.0").
    static std::optional<std::string> VersionText(const char* sentence);
};
