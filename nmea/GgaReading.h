#pragma once
// One reading of a GGA for every program that reads one: the pages' decoder, fixora-decode and
// fixora-ttff. Its fix quality is judged by the start rule and its position by PositionField,
// so no reader takes as a fix, or as a position, what another refuses.
//
// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
//
// A reading is a view of the sentence's fields, made without reading a number: the decoder
// that only formats texts pays for nothing else. Read it while the sentence lives; what must
// outlast the sentence is kept as Values.
#include "nmea/NmeaFieldSpans.h"

#include <optional>
#include <string>
#include <string_view>

class GgaReading {
public:
    // The fields as sent: the Information page formats its texts from them by character
    // position, and a reader with number rules of its own reads them itself.
    struct Texts {
        std::string_view time;            // 1: hhmmss(.sss)
        std::string_view latitude;        // 2: ddmm.mmmm
        std::string_view north;           // 3: N or S
        std::string_view longitude;       // 4: dddmm.mmmm
        std::string_view east;            // 5: E or W
        std::string_view quality;         // 6
        std::string_view satellitesUsed;  // 7
        std::string_view hdop;            // 8
        std::string_view altitude;        // 9: the antenna above mean sea level (the geoid)
        std::string_view altitudeUnit;    // 10
        std::string_view geoidSeparation; // 11: the geoid above the ellipsoid
        std::string_view geoidUnit;       // 12
    };

    // What the GGA says, as values of their own. Numbers are read as the application's parser
    // reads them (NmeaNumber); an empty field gives none.
    struct Values {
        std::string quality; // the field's text
        bool fix = false;    // the start rule's verdict on it
        std::optional<int> satellitesUsed;
        std::optional<double> hdop;
        std::optional<double> latitude; // degrees, north and east positive
        std::optional<double> longitude;
        std::optional<double> altitudeMslM; // metres
        std::optional<double> geoidSeparationM;
    };

    explicit GgaReading(const NmeaFieldSpans& fields);

    // Whether a sentence is a GGA of the GP talker or, with anyTalker, of any talker.
    static bool IsGga(std::string_view sentence, bool anyTalker);

    const Texts& Text() const { return m_texts; }
    // The quality means a position (the start rule's fix qualities, as the digit alone).
    bool IsFix() const;
    // Each half of the position where its field can be true: none for an empty field or a
    // damaged one, whatever the quality.
    std::optional<double> Latitude() const;
    std::optional<double> Longitude() const;
    // Both halves can be true.
    bool PositionCanBeTrue() const { return Latitude() && Longitude(); }
    Values Read() const;

private:
    Texts m_texts;
};
