#include "tools/DecodeSession.h"

#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"

#include <algorithm>
#include <mutex>
#include <string_view>

DecodeSession::DecodeSession(JsonWriter& out, bool each)
    : m_out(out), m_bEach(each), m_pSheet(new CMainSheet(IDS_APP_TITLE, nullptr, 0)) {
    // The parser reaches the pages through theApp, as in the program.
    theApp.m_pMainSheet = m_pSheet;
}

DecodeSession::~DecodeSession() {
    theApp.m_pMainSheet = nullptr;
    m_pSheet->DestroyWindow(); // deletes the pages
    delete m_pSheet;
}

void DecodeSession::Feed(const char* bytes, size_t n) {
    m_assembler.Feed(bytes, n, *this);
}

void DecodeSession::Finish() {
    if (!m_bEach)
        WriteState(nullptr, 0);
}

void DecodeSession::OnLine(const char*, int, int dropped) {
    ++m_nLines;
    if (dropped > 0)
        ++m_nCutLines;
}

void DecodeSession::OnSentence(const char* sentence, int length) {
    ++m_nSentences;
    theApp.ParseSentence(sentence);
    if (m_bEach)
        WriteState(sentence, length);
}

void DecodeSession::WriteState(const char* sentence, int length) {
    JsonWriter& o = m_out;
    const CInformation& info = *m_pSheet->m_pInformation;
    o.Raw('{');
    if (sentence) {
        o.Key("sentence");
        o.String(std::string_view(sentence, static_cast<size_t>(length)));
        o.Raw(',');
    }
    const struct {
        std::string_view key;
        const CString& text;
    } texts[] = {
        {"latitude", info.m_strLatitude}, {"longitude", info.m_strLongitude},
        {"altitude", info.m_strAltitude}, {"utc_time", info.m_strUtcTime},
        {"speed", info.m_strSpeed},       {"course", info.m_strCourse},
        {"date", info.m_strDate},         {"fix_mode", info.m_strFixMode},
        {"pdop", info.m_strPdop},         {"hdop", info.m_strHdop},
        {"vdop", info.m_strVdop},         {"version", info.m_strVersion},
    };
    for (const auto& t : texts) {
        o.Key(t.key);
        o.String(t.text);
        o.Raw(',');
    }

    CSatellite& sat = *m_pSheet->m_pSatellite;
    std::lock_guard<std::mutex> lock(sat.m_tableLock);
    o.Key("satellites_in_view");
    o.Int(sat.m_nInView);
    o.Raw(',');
    o.Key("satellites_used");
    o.Int(sat.m_nUsed);
    o.Raw(',');
    o.Key("used_prns");
    o.Raw('[');
    const int used = std::clamp(sat.m_nUsed, 0, CSatellite::kSlots);
    for (int i = 0; i < used; ++i) {
        if (i > 0)
            o.Raw(',');
        o.String(sat.m_strUsedPrn[i]);
    }
    o.Raw("],");
    o.Key("satellite_fix_mode");
    o.String(sat.m_strFixMode);
    o.Raw(',');
    o.Key("satellites");
    o.Raw('[');
    const int shown = std::clamp(sat.m_nInView, 0, CSatellite::kSlots);
    for (int k = 0; k < shown; ++k) {
        if (k > 0)
            o.Raw(',');
        o.Raw("{\"prn\":");
        o.String(sat.m_strPrn[k]);
        o.Raw(",\"elevation\":");
        o.String(sat.m_strElevation[k]);
        o.Raw(",\"azimuth\":");
        o.String(sat.m_strAzimuth[k]);
        o.Raw(",\"snr\":");
        o.String(sat.m_strSnr[k]);
        o.Raw(",\"used\":");
        o.Bool(sat.m_bUsed[k] == 1);
        o.Raw('}');
    }
    o.Raw("]}\n");
}
