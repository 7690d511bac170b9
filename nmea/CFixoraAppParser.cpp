// The sentence parser: one NMEA sentence from the reader thread in, display texts in the
// Information and Satellite page objects out, then a refresh of the page in view.
//
// Each decoder reads its fields by number from one split of the sentence and writes the very
// texts the pages show. Nothing is checked beyond what the decoders name: an empty or missing
// field reads as empty text, a short one gives short substrings, a number that is not one
// reads as 0; the checksum after '*' is never looked at. The parser reports nothing.
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaNumber.h"
#include "nmea/TextBuilder.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"

#include "platform/TextCodec.h"
#include "platform/WindowApi.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>

namespace {

using Fields = NmeaFieldSpans;

constexpr int kInformationTab = 1;
constexpr int kSatelliteTab = 2;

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
constexpr std::string_view kVersionToken = "FTXTQYM";
// The version shown starts at the token's fifth character.
constexpr size_t kVersionOffset = 4;

// What one sentence's refresh depends on, decided before it is decoded.
struct Context {
    CMainSheet& sheet;
    bool bForeground;
};

// Characters of a field by position, as CString::Mid gives them: clamped to the text.
std::string_view Sub(std::string_view text, size_t first, size_t count) {
    if (first >= text.size())
        return {};
    return text.substr(first, count);
}

bool SameText(std::string_view bytes, const CString& text) {
    if (static_cast<size_t>(text.GetLength()) != bytes.size())
        return false;
    const wchar_t* w = text.GetString();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (w[i] != static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])))
            return false;
    }
    return true;
}

// Most texts come again unchanged from one second to the next: a comparison is cheaper than
// a rewrite.
void Store(CString& text, std::string_view bytes) {
    if (!SameText(bytes, text))
        TextCodec::Assign(text, bytes.data(), bytes.size());
}

void Store(CString& text, const wchar_t* fixed) {
    if (text != fixed)
        text = fixed;
}

void RefreshInformation(const Context& c) {
    if (c.bForeground && c.sheet.GetActiveIndex() == kInformationTab)
        c.sheet.m_pInformation->UpdateFields();
}

void RefreshSatellite(const Context& c) {
    if (c.bForeground && c.sheet.GetActiveIndex() == kSatelliteTab)
        c.sheet.m_pSatellite->InvalidateRect(nullptr, FALSE);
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

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
// Position and altitude when the fix quality is 1, 2 or 6; the start test hears of the fix.
void DecodeGga(const Context& c, const Fields& f) {
    CMainSheet& sheet = c.sheet;
    if (!sheet.m_pSetting || !sheet.m_pInformation)
        return;
    CInformation& info = *sheet.m_pInformation;
    std::string_view quality = f.Field(6);
    if (quality == "1" || quality == "2" || quality == "6") {
        StorePosition(info.m_strLatitude, f.Field(3), f.Field(2), 2);
        StorePosition(info.m_strLongitude, f.Field(5), f.Field(4), 3);
        TextBuilder().Add(f.Field(9)).Add(f.Field(10)).AssignTo(info.m_strAltitude);
        if (sheet.m_pSetting->m_bTestRunning == 1)
            sheet.m_pSetting->OnFixReceived();
    } else {
        Store(info.m_strLatitude, kNoLatitude);
        Store(info.m_strLongitude, kNoLongitude);
        Store(info.m_strAltitude, kNoAltitude);
    }
    RefreshInformation(c);
}

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
// Time and date always; speed and course only with status A.
void DecodeRmc(const Context& c, const Fields& f) {
    if (!c.sheet.m_pInformation)
        return;
    CInformation& info = *c.sheet.m_pInformation;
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
    RefreshInformation(c);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
// The PRNs used in the fix, packed to the front; the mode text; the three DOP values.
void DecodeGsa(const Context& c, const Fields& f) {
    CSatellite* sat = c.sheet.m_pSatellite;
    CInformation* info = c.sheet.m_pInformation;
    std::string_view mode = f.Field(2);
    const wchar_t* modeText = mode == "2" ? L"2D" : mode == "3" ? L"3D" : L"Fix not available";
    if (sat) {
        std::lock_guard<std::mutex> lock(sat->m_tableLock);
        sat->m_nUsed = 0;
        for (int i = 0; i < CSatellite::kSlots; ++i) {
            std::string_view prn = f.Field(3 + i);
            Store(sat->m_strUsedPrn[sat->m_nUsed], prn);
            if (!prn.empty())
                ++sat->m_nUsed;
        }
        if (info)
            Store(sat->m_strFixMode, modeText);
    }
    if (!info)
        return;
    Store(info->m_strFixMode, modeText);
    Store(info->m_strPdop, f.Field(15));
    Store(info->m_strHdop, f.Field(16));
    Store(info->m_strVdop, f.Field(17));
    RefreshInformation(c);
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
// Up to four satellites of message m go to slots 4(m-1) to 4(m-1)+3. A satellite whose slot
// would lie outside the table (a fourth message, a remainder above four after a lost first
// message) is dropped alone; the others of the message are stored.
void DecodeGsv(const Context& c, const Fields& f) {
    CSatellite* sat = c.sheet.m_pSatellite;
    if (!sat)
        return;
    {
        std::lock_guard<std::mutex> lock(sat->m_tableLock);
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
        const long long last = std::min(n, CSatellite::kSlots - base);
        for (long long i = first; i < last; ++i) {
            const auto k = static_cast<size_t>(base + i);
            std::string_view prn = f.Field(4 + 4 * i);
            sat->m_bUsed[k] = 0;
            for (int j = 0; j < sat->m_nUsed; ++j) {
                if (SameText(prn, sat->m_strUsedPrn[j])) {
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
    RefreshSatellite(c);
}

// $FTXTQYM2.4.1,0001*5C (any identifier that holds the token)
// The receiver's version: the identifier from the token's fifth character on.
void DecodeReceiverText(const Context& c, const Fields& f) {
    if (!c.sheet.m_pInformation)
        return;
    std::string_view id = f.Field(0);
    size_t p = id.find(kVersionToken);
    if (p == std::string_view::npos)
        return;
    Store(c.sheet.m_pInformation->m_strVersion, id.substr(p + kVersionOffset));
    RefreshInformation(c);
}

struct Decoder {
    std::string_view id;
    void (*decode)(const Context&, const Fields&);
};

constexpr Decoder kDecoders[] = {
    {"$GPGGA", DecodeGga},
    {"$GPRMC", DecodeRmc},
    {"$GPGSA", DecodeGsa},
    {"$GPGSV", DecodeGsv},
};

// All four identifiers are six characters long, so one comparison of known length tells them.
constexpr size_t kIdLength = 6;
static_assert(std::all_of(std::begin(kDecoders), std::end(kDecoders),
                          [](const Decoder& d) { return d.id.size() == kIdLength; }));

} // namespace

void CFixoraApp::ParseSentence(const char* sentence) {
    CMainSheet* sheet = m_pMainSheet;
    if (!sheet || !sentence)
        return;
    // One answer for the whole sentence, taken first. A sheet without a window (the
    // command-line decoder's) is never in front, so nothing is refreshed.
    HWND window = sheet->GetSafeHwnd();
    const Context context{*sheet, window != nullptr && GetForegroundWindow() == window};

    const Fields fields(sentence);
    std::string_view id = fields.Field(0);
    if (id.size() == kIdLength) {
        for (const Decoder& d : kDecoders) {
            if (std::memcmp(id.data(), d.id.data(), kIdLength) == 0) {
                d.decode(context, fields);
                return;
            }
        }
    }
    DecodeReceiverText(context, fields);
}

// Field n (0 is the identifier with its '$'): the bytes after the n-th comma up to the next
// comma or the asterisk, each as the character of the same value; empty when there is no such
// field. A field longer than 1023 characters comes back cut to its first 1023.
CString CFixoraApp::GetNmeaField(const char* sentence, int n) {
    if (!sentence)
        return CString();
    std::string_view field = NmeaFieldSpans::FindField(sentence, n);
    return TextCodec::ToCString(field.data(), field.size());
}

// Both take their text by value, the signature their callers know.
double CFixoraApp::CStringToDbl(CString text) { // NOLINT(performance-unnecessary-value-param)
    return NmeaNumber::ToDouble(std::wstring_view(text.Str()));
}

int CFixoraApp::CStringToInt(CString text) { // NOLINT(performance-unnecessary-value-param)
    return NmeaNumber::ToInt(std::wstring_view(text.Str()));
}
