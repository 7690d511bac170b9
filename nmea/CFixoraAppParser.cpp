// The sentence parser's entry: one NMEA sentence from the reader thread, decoded into the
// page objects of the main sheet, then a refresh of the page in view when the sentence asks
// for one.
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/NmeaNumber.h"
#include "nmea/SentenceDecoder.h"
#include "nmea/SettingFixListener.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"

#include "nmea/NmeaSettings.h"
#include "platform/TextCodec.h"
#include "platform/WindowApi.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr int kInformationTab = 1;
constexpr int kSatelliteTab = 2;

} // namespace

void CFixoraApp::ParseSentence(const char* sentence) {
    CMainSheet* sheet = m_pMainSheet;
    if (!sheet || !sentence)
        return;
    // One answer for the whole sentence, taken first. A sheet without a window is never in
    // front, so nothing is refreshed.
    HWND window = sheet->GetSafeHwnd();
    const bool foreground = window != nullptr && GetForegroundWindow() == window;

    std::optional<SettingFixListener> listener;
    if (sheet->m_pSetting)
        listener.emplace(*sheet->m_pSetting);
    NmeaTargets targets;
    targets.information = sheet->m_pInformation;
    if (CSatellite* sat = sheet->m_pSatellite) {
        targets.satellites = sat;
        targets.satelliteLock = &sat->m_tableLock;
    }
    targets.fixListener = listener ? &*listener : nullptr;
    targets.gate = &m_sentenceGate;

    const SentenceDecoder::Refresh refresh = SentenceDecoder::Decode(sentence, targets);
    if (m_sentenceGate.HasNotice())
        std::fprintf(stderr, "fixora: %s\n", m_sentenceGate.TakeNotice().c_str());
    switch (refresh) {
    case SentenceDecoder::Refresh::Information:
        if (foreground && sheet->m_pInformation && sheet->GetActiveIndex() == kInformationTab)
            sheet->m_pInformation->UpdateFields();
        break;
    case SentenceDecoder::Refresh::Satellite:
        if (foreground && sheet->m_pSatellite && sheet->GetActiveIndex() == kSatelliteTab)
            sheet->m_pSatellite->InvalidateRect(nullptr, FALSE);
        break;
    case SentenceDecoder::Refresh::None:
        break;
    }
}

void CFixoraApp::RestartSentenceGate() {
    const NmeaSettings& settings = NmeaSettings::Instance();
    m_sentenceGate.Reset(settings.TalkersSetting(), settings.VerifiesChecksums());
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
