#include "tools/DecodeSession.h"

#include "gps/SentenceId.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/SentenceChecksum.h"
#include "nmea/SentenceDecoder.h"
#include "nmea/TalkerChoice.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A page's text as the JSON writer takes wide text.
std::wstring_view Wide(const CString& text) {
    return {text.GetString(), static_cast<size_t>(text.GetLength())};
}

// A satellite's object up to its used flag; the caller closes it.
void WriteSatellite(JsonWriter& o, const CString& prn, const CString& elevation,
                    const CString& azimuth, const CString& snr, bool used) {
    o.Raw("{\"prn\":");
    o.String(Wide(prn));
    o.Raw(",\"elevation\":");
    o.String(Wide(elevation));
    o.Raw(",\"azimuth\":");
    o.String(Wide(azimuth));
    o.Raw(",\"snr\":");
    o.String(Wide(snr));
    o.Raw(",\"used\":");
    o.Bool(used);
}

// Where a GGA or RMC of the GP talker is kept for the final state: 0 or 1; -1 for any other.
int HeldSlot(std::string_view sentence) {
    const std::string_view id = NmeaFieldSpans::Identifier(sentence);
    if (!TalkerChoice::GpFixSentence(id))
        return -1;
    return SentenceId::Type(id, false) == "GGA" ? 0 : 1;
}

} // namespace

DecodeSession::DecodeSession(JsonWriter& out, const Options& options)
    : m_out(out), m_options(options), m_gate(options.talkers, options.verifyChecksums),
      m_valuesWriter(out, options.output == Options::Output::Csv ? ValuesWriter::Format::Csv
                                                                 : ValuesWriter::Format::Json),
      m_values(options.talkers == Talkers::Any,
               [this](const EpochValues& e) {
                   if (m_options.output != Options::Output::Texts)
                       m_valuesWriter.Write(e);
                   if (m_options.gpx)
                       m_options.gpx->Add(e);
               }),
      m_bFinalStateOnly(options.output == Options::Output::Texts && !options.each && !options.gpx) {
    m_targets.information = &m_info;
    m_targets.satellites = &m_table;
    m_targets.fixListener = &m_listener;
    m_targets.gate = &m_gate;
    m_table.m_bAllTalkers = options.talkers == Talkers::Any;
}

void DecodeSession::Feed(const char* bytes, size_t n) {
    if (!m_options.lineFeeds || n == 0) {
        m_assembler.Feed(bytes, n, *this);
        return;
    }
    // A line feed that no carriage return comes before gets one, so the byte rules end the
    // line there; a CR LF pair goes through as it is.
    const char* const end = bytes + n;
    const char* from = bytes;
    for (const char* lf; (lf = static_cast<const char*>(
                              std::memchr(from, '\n', static_cast<size_t>(end - from))));) {
        const bool afterCr = lf > from ? lf[-1] == '\r' : m_bAfterCr;
        m_assembler.Feed(from, static_cast<size_t>(lf - from), *this);
        if (!afterCr)
            m_assembler.Feed("\r", 1, *this);
        m_bAfterCr = false;
        from = lf;
        m_assembler.Feed(from, 1, *this);
        ++from;
    }
    if (from < end) {
        m_assembler.Feed(from, static_cast<size_t>(end - from), *this);
        m_bAfterCr = end[-1] == '\r';
    }
}

void DecodeSession::Finish() {
    if (m_options.output != Options::Output::Texts || m_options.gpx)
        m_values.Finish();
    if (m_options.output == Options::Output::Texts && !m_options.each) {
        DecodeHeld();
        WriteState(nullptr, 0);
    }
}

void DecodeSession::OnLine(const char*, int, int dropped) {
    ++m_nLines;
    if (dropped > 0)
        ++m_nCutLines;
}

void DecodeSession::OnSentence(const char* sentence, int length) {
    OnSummedSentence(sentence, length, SentenceSum{});
}

void DecodeSession::OnSummedSentence(const char* sentence, int length, const SentenceSum& sum) {
    ++m_nSentences;
    const std::string_view text(sentence, static_cast<size_t>(length));
    if (m_options.output != Options::Output::Texts) {
        // The same gate as the texts': checksums and the talker choice.
        if (m_gate.Admit(text, sum)) {
            m_gate.Observe(text);
            m_values.SetAnyTalker(m_gate.AnyTalker());
            m_values.Read(sentence);
        }
    } else if (m_bFinalStateOnly) {
        DecodeForFinalState(text, sum);
    } else {
        SentenceDecoder::Decode(text, m_targets, sum);
        // The track takes what the texts took: the gate has judged the sentence by now.
        if (m_options.gpx && (!m_options.verifyChecksums || SentenceChecksum::Check(text, sum) !=
                                                                SentenceChecksum::Verdict::Wrong)) {
            m_values.SetAnyTalker(m_gate.AnyTalker());
            m_values.Read(sentence);
        }
    }
    if (m_gate.HasNotice() && m_options.notices)
        std::fprintf(m_options.notices, "fixora-decode: %s\n", m_gate.TakeNotice().c_str());
    if (m_options.output != Options::Output::Texts)
        return;
    if (m_options.each)
        WriteState(sentence, length);
}

void DecodeSession::DecodeForFinalState(std::string_view sentence, const SentenceSum& sum) {
    // The gate hears every sentence in order, as SentenceDecoder::Decode has it do.
    if (!m_gate.Admit(sentence, sum))
        return;
    const bool anyBefore = m_gate.AnyTalker();
    m_gate.Observe(sentence);
    NmeaTargets targets = m_targets;
    targets.allTalkers = m_gate.AnyTalker();
    // What was kept belongs to the GP rule: it is decoded before the other rule's first.
    if (targets.allTalkers != anyBefore)
        DecodeHeld();
    const int held = targets.allTalkers ? -1 : HeldSlot(sentence);
    if (held >= 0)
        m_held[held].assign(sentence);
    else
        SentenceDecoder::DecodeAdmitted(sentence, targets);
}

void DecodeSession::DecodeHeld() {
    NmeaTargets targets = m_targets;
    targets.allTalkers = false;
    for (std::string& held : m_held) {
        if (!held.empty())
            SentenceDecoder::DecodeAdmitted(held, targets);
        held.clear();
    }
}

void DecodeSession::WriteState(const char* sentence, int length) {
    JsonWriter& o = m_out;
    o.Raw('{');
    if (sentence) {
        o.Key("sentence");
        o.String(std::string_view(sentence, static_cast<size_t>(length)));
        o.Raw(',');
    }
    const InformationTexts& info = m_info;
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
        o.String(Wide(t.text));
        o.Raw(',');
    }
    o.Key("satellites_in_view");
    o.Int(m_table.m_nInView);
    o.Raw(',');
    o.Key("satellites_used");
    o.Int(m_table.m_nUsed);
    o.Raw(',');
    // The layout the talkers chosen so far fill: under auto it may change once the stream
    // shows its talkers.
    if (m_table.m_bAllTalkers)
        WriteAllTalkerSatellites();
    else
        WriteSatellites();
    o.Raw("]}\n");
}

// The handset's table: the used PRNs of the last GSA and the slots below the in-view count.
void DecodeSession::WriteSatellites() {
    JsonWriter& o = m_out;
    const SatelliteTable& sat = m_table;
    o.Key("used_prns");
    o.Raw('[');
    const int used = std::clamp(sat.m_nUsed, 0, SatelliteTable::kSlots);
    for (int i = 0; i < used; ++i) {
        if (i > 0)
            o.Raw(',');
        o.String(Wide(sat.m_strUsedPrn[i]));
    }
    o.Raw("],");
    o.Key("satellite_fix_mode");
    o.String(Wide(sat.m_strFixMode));
    o.Raw(',');
    o.Key("satellites");
    o.Raw('[');
    const int shown = std::clamp(sat.m_nInView, 0, SatelliteTable::kSlots);
    for (int k = 0; k < shown; ++k) {
        if (k > 0)
            o.Raw(',');
        WriteSatellite(o, sat.m_strPrn[k], sat.m_strElevation[k], sat.m_strAzimuth[k],
                       sat.m_strSnr[k], sat.m_bUsed[k] == 1);
        o.Raw('}');
    }
}

// Every talker: the used satellites of the epoch as labels, and every satellite in view with
// its constellation, by constellation and number.
void DecodeSession::WriteAllTalkerSatellites() {
    JsonWriter& o = m_out;
    m_table.SatellitesInView(m_inView);
    o.Key("used_prns");
    o.Raw('[');
    bool first = true;
    for (int c = 0; c < Constellations::kCount; ++c) {
        for (int n = 1; n <= Constellations::kMaxNumber; ++n) {
            const SatelliteKey key{static_cast<Constellation>(c), static_cast<std::uint8_t>(n)};
            if (!m_table.IsUsed(key))
                continue;
            if (!first)
                o.Raw(',');
            first = false;
            o.String(Wide(SatelliteTable::Label(key)));
        }
    }
    o.Raw("],");
    o.Key("satellite_fix_mode");
    o.String(Wide(m_table.m_strFixMode));
    o.Raw(',');
    o.Key("satellites");
    o.Raw('[');
    for (size_t k = 0; k < m_inView.size(); ++k) {
        const SatelliteTable::GroupSatellite& s = *m_inView[k].satellite;
        if (k > 0)
            o.Raw(',');
        WriteSatellite(o, s.prn, s.elevation, s.azimuth, s.snr, m_inView[k].used);
        o.Raw(",\"constellation\":\"");
        o.Raw(Constellations::Name(s.key.constellation));
        o.Raw("\"}");
    }
}
