#include "nmea/SentenceDecoder.h"

#include "gps/SentenceId.h"
#include "nmea/AllTalkersDecoder.h"
#include "nmea/FixListener.h"
#include "nmea/GgaReading.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaNumber.h"
#include "nmea/SatelliteTable.h"
#include "nmea/SentenceGate.h"
#include "nmea/TableLock.h"
#include "nmea/TextBuilder.h"
#include "nmea/TextStore.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

using Fields = NmeaFieldSpans;
using Refresh = SentenceDecoder::Refresh;

template <class Text> void Store(CString& text, Text value) {
    TextStore::Store(text, value);
}

// The receiver's knots to km/h, as the handset computed it (not the exact 1.852).
constexpr double kKnotsToKmh = 1.8518518;
// Four decimals of a minute, read as a whole number, to seconds: 60 / 10000.
constexpr double kTenThousandthMinuteToSeconds = 0.006;
constexpr size_t kMinuteDecimals = 4;

constexpr wchar_t kNoLatitude[] = L"N000\u00B000'00.00\"";
constexpr wchar_t kNoLongitude[] = L"E000\u00B000'00.00\"";
constexpr wchar_t kNoAltitude[] = L"0M";
constexpr wchar_t kNoSpeed[] = L"0 km/h";
constexpr wchar_t kNoCourse[] = L"0\u00B0";

// Characters of a field by position, as CString::Mid gives them: clamped to the text.
std::string_view Sub(std::string_view text, size_t first, size_t count) {
    if (first >= text.size())
        return {};
    return text.substr(first, count);
}

// "%s%s°%s'%02.02f\"" from a ddmm.mmmm (or dddmm.mmmm) text, all by character position: the
// four characters after the point are ten-thousandths of a minute. Receivers that send fewer
// decimals mean .038 as 0.0380 minutes, so what there is is padded with zeros to four; with
// four or more nothing changes.
void StorePosition(CString& text, std::string_view hemisphere, std::string_view value,
                   size_t degreeDigits) {
    std::string_view decimals = Sub(value, degreeDigits + 3, kMinuteDecimals);
    char padded[kMinuteDecimals] = {'0', '0', '0', '0'};
    decimals.copy(padded, decimals.size());
    double seconds = NmeaNumber::ToDouble(std::string_view(padded, kMinuteDecimals)) *
                     kTenThousandthMinuteToSeconds;
    TextBuilder()
        .Add(hemisphere)
        .Add(Sub(value, 0, degreeDigits))
        .Add(L"\u00B0")
        .Add(Sub(value, degreeDigits, 2))
        .Add(L"'")
        .AddTwoDecimals(seconds)
        .Add(L"\"")
        .AssignTo(text);
}

// Two characters each from positions 0, 2 and 4, joined by sep: "hh:mm:ss", "dd/mm/yy".
void StoreTriple(CString& text, std::string_view value, const wchar_t* sep) {
    TextBuilder()
        .Add(Sub(value, 0, 2))
        .Add(sep)
        .Add(Sub(value, 2, 2))
        .Add(sep)
        .Add(Sub(value, 4, 2))
        .AssignTo(text);
}

// Whether a fixed GGA's position can be true. Where fields are not tested, any is taken.
bool PositionCanBeTrue(const NmeaTargets& t, const GgaReading& gga) {
    return !t.gate || !t.gate->Verifies() || gga.PositionCanBeTrue();
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
// Position and altitude when the quality is a fix's; the start test hears of the fix.
// A fix whose latitude or longitude cannot be true (beyond 90 or 180 degrees, minutes of 60,
// a sign or an exponent) is taken as no fix at all: the page has one way of saying it has no
// position, the texts a GGA without a fix gives, and a position made of such a field would be
// a wrong one shown as right. Nor does the start test hear of it: a receiver that sends such a
// position has not shown that it knows where it is, and timing it would be timing noise.
Refresh DecodeGga(const NmeaTargets& t, const Fields& f) {
    if (!t.fixListener || !t.information)
        return Refresh::None;
    InformationTexts& info = *t.information;
    const GgaReading gga(f);
    const GgaReading::Texts& text = gga.Text();
    if (t.allTalkers)
        AllTalkersDecoder::NoteTime(text.time, t);
    if (gga.IsFix() && PositionCanBeTrue(t, gga)) {
        StorePosition(info.m_strLatitude, text.north, text.latitude, 2);
        StorePosition(info.m_strLongitude, text.east, text.longitude, 3);
        TextBuilder().Add(text.altitude).Add(text.altitudeUnit).AssignTo(info.m_strAltitude);
        t.fixListener->OnFix();
    } else {
        Store(info.m_strLatitude, kNoLatitude);
        Store(info.m_strLongitude, kNoLongitude);
        Store(info.m_strAltitude, kNoAltitude);
    }
    return Refresh::Information;
}

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
// Time and date always; speed and course only with status A.
Refresh DecodeRmc(const NmeaTargets& t, const Fields& f) {
    if (!t.information)
        return Refresh::None;
    InformationTexts& info = *t.information;
    if (t.allTalkers)
        AllTalkersDecoder::NoteTime(f.Field(1), t);
    StoreTriple(info.m_strUtcTime, f.Field(1), L":");
    if (f.Field(2) == "A") {
        double kmh = NmeaNumber::ToDouble(f.Field(7)) * kKnotsToKmh;
        TextBuilder().AddTwoDecimals(kmh).Add(L" km/h").AssignTo(info.m_strSpeed);
        TextBuilder().Add(f.Field(8)).Add(L"\u00B0").AssignTo(info.m_strCourse);
    } else {
        Store(info.m_strSpeed, kNoSpeed);
        Store(info.m_strCourse, kNoCourse);
    }
    StoreTriple(info.m_strDate, f.Field(9), L"/");
    return Refresh::Information;
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
// The PRNs used in the fix, packed to the front; the mode text; the three DOP values.
Refresh DecodeGsa(const NmeaTargets& t, const Fields& f) {
    SatelliteTable* sat = t.satellites;
    InformationTexts* info = t.information;
    std::string_view mode = f.Field(2);
    const wchar_t* modeText = mode == "2" ? L"2D" : mode == "3" ? L"3D" : L"Fix not available";
    if (t.allTalkers) {
        AllTalkersDecoder::Gsa(f, modeText, t);
    } else if (sat) {
        TableLock lock(t.satelliteLock);
        sat->m_nUsed = 0;
        for (int i = 0; i < SatelliteTable::kSlots; ++i) {
            std::string_view prn = f.Field(3 + i);
            Store(sat->m_strUsedPrn[sat->m_nUsed], prn);
            if (!prn.empty())
                ++sat->m_nUsed;
        }
        if (info)
            Store(sat->m_strFixMode, modeText);
    }
    if (!info)
        return Refresh::None;
    Store(info->m_strFixMode, modeText);
    Store(info->m_strPdop, f.Field(15));
    Store(info->m_strHdop, f.Field(16));
    Store(info->m_strVdop, f.Field(17));
    return Refresh::Information;
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
// Up to four satellites of message m go to slots 4(m-1) to 4(m-1)+3. A satellite whose slot
// would lie outside the table (a fourth message, a remainder above four after a lost first
// message) is dropped alone; the others of the message are stored.
Refresh DecodeGsv(const NmeaTargets& t, const Fields& f) {
    SatelliteTable* sat = t.satellites;
    if (!sat)
        return Refresh::None;
    if (t.allTalkers) {
        AllTalkersDecoder::Gsv(f, t);
    } else {
        TableLock lock(t.satelliteLock);
        // Wide enough that no count the receiver can send overflows the slot arithmetic.
        const long long count = NmeaNumber::ToInt(f.Field(1));
        const long long number = NmeaNumber::ToInt(f.Field(2));
        if (number == 1)
            sat->m_nInView = NmeaNumber::ToInt(f.Field(3));
        // A message numbered below 1 is no part of any group: like one numbered above its
        // count it stores nothing, where its slot arithmetic would shift every satellite of
        // the message onto slots 0 on.
        long long n = 0;
        if (number < 1)
            n = 0;
        else if (number < count)
            n = 4;
        else if (number == count)
            n = sat->m_nInView - 4 * (count - 1);
        const long long base = 4 * (number - 1);
        const long long first = std::max(0LL, -base);
        const long long last = std::min(n, SatelliteTable::kSlots - base);
        for (long long i = first; i < last; ++i) {
            const auto k = static_cast<size_t>(base + i);
            std::string_view prn = f.Field(4 + 4 * i);
            sat->m_bUsed[k] = 0;
            for (int j = 0; j < sat->m_nUsed; ++j) {
                if (TextStore::SameText(prn, sat->m_strUsedPrn[j])) {
                    sat->m_bUsed[k] = 1;
                    break;
                }
            }
            Store(sat->m_strPrn[k], prn);
            Store(sat->m_strElevation[k], f.Field(5 + 4 * i));
            Store(sat->m_strAzimuth[k], f.Field(6 + 4 * i));
            Store(sat->m_strSnr[k], f.Field(7 + 4 * i));
        }
    }
    return Refresh::Satellite;
}

// $FTXTQYM2.4.1,0001*5C (any identifier that holds the token)
// The receiver's version: the identifier from the token's fifth character on.
Refresh DecodeReceiverText(const NmeaTargets& t, std::string_view id) {
    if (!t.information)
        return Refresh::None;
    const std::optional<std::string_view> version = SentenceId::Version(id);
    if (!version)
        return Refresh::None;
    Store(t.information->m_strVersion, *version);
    return Refresh::Information;
}

struct Decoder {
    std::string_view type;
    Refresh (*decode)(const NmeaTargets&, const Fields&);
};

constexpr Decoder kDecoders[] = {
    {"GGA", DecodeGga},
    {"RMC", DecodeRmc},
    {"GSA", DecodeGsa},
    {"GSV", DecodeGsv},
};

// The table follows the gate's choice: on a change of talkers it starts again, empty, in the
// other layout, as the other decoder fills it from scratch. Only the decoding thread writes
// the layout flag, so it is read here without the lock; a paint reads it from its copy.
void FollowLayout(const NmeaTargets& t) {
    SatelliteTable* sat = t.satellites;
    if (!sat || sat->m_bAllTalkers == t.allTalkers)
        return;
    // Never destroyed: a reader still running while the process exits may switch late.
    static const SatelliteTable* const kEmpty = new SatelliteTable;
    TableLock lock(t.satelliteLock);
    *sat = *kEmpty;
    sat->m_bAllTalkers = t.allTalkers;
}

// The decoders on a sentence that is decoded as it stands, without a gate: only one whose
// identifier names a decoder is split.
Refresh DecodeSentence(const NmeaTargets& targets, std::string_view sentence) {
    const std::string_view id = Fields::Identifier(sentence);
    const std::string_view type = SentenceId::Type(id, targets.allTalkers);
    if (!type.empty()) {
        for (const Decoder& d : kDecoders) {
            if (type == d.type)
                return d.decode(targets, Fields(sentence.data(), sentence.size()));
        }
    }
    return DecodeReceiverText(targets, id);
}

} // namespace

SentenceDecoder::Refresh SentenceDecoder::Decode(const char* sentence, const NmeaTargets& targets) {
    if (!sentence)
        return Refresh::None;
    return Decode(std::string_view(sentence), targets);
}

SentenceDecoder::Refresh SentenceDecoder::Decode(std::string_view sentence,
                                                 const NmeaTargets& targets) {
    SentenceGate* gate = targets.gate;
    if (!gate)
        return DecodeSentence(targets, sentence);
    if (!gate->Admit(sentence))
        return Refresh::None;
    gate->Observe(sentence);
    NmeaTargets chosen = targets;
    chosen.allTalkers = gate->AnyTalker();
    FollowLayout(chosen);
    return DecodeSentence(chosen, sentence);
}
