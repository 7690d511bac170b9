/*
 * Settles which talkers count by running each identifier through two fix-sentence tests. Under
 * auto, Observe turns the results into a choice and a run count, which last until Reset; the
 * setting itself stays.
 */
#include "nmea/TalkerChoice.h"

#include "gps/SentenceId.h"

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool FixType(std::string_view type) {
    return type == "GGA" || type == "RMC";
}

} // namespace

std::optional<Talkers> TalkerChoice::Parse(std::string_view text) {
    for (const Talkers t : {Talkers::Gp, Talkers::Any, Talkers::Auto})
        if (SameLetters(text, Name(t)))
            return t;
    return std::nullopt;
}

const char* TalkerChoice::Name(Talkers talkers) {
    switch (talkers) {
    case Talkers::Gp:
        return "GP";
    case Talkers::Any:
        return "any";
    case Talkers::Auto:
        break;
    }
    // Auto, and a value outside the enum, end here.
    return "auto";
}

bool TalkerChoice::GpFixSentence(std::string_view id) {
    return FixType(SentenceId::Type(id, false));
}

bool TalkerChoice::OtherTalkersFixSentence(std::string_view id) {
    // The any-talker reading accepts GP too, so GP is ruled out first.
    return !GpFixSentence(id) && FixType(SentenceId::Type(id, true));
}

bool TalkerChoice::Observe(std::string_view id) {
    if (m_setting != Talkers::Auto)
        return false;
    const bool wasChosen = m_chosen, wasAny = m_chosenAny;
    // One GP fix sentence chooses GP at once and restarts the run: GN, GP, GN counts 1, 0, 1 and
    // never reaches 2.
    if (GpFixSentence(id)) {
        m_otherRun = 0;
        m_chosen = true;
        m_chosenAny = false;
    } else if (OtherTalkersFixSentence(id) && ++m_otherRun >= kOtherTalkerRun) {
        m_chosen = true;
        m_chosenAny = true;
    }
    // A first choice of GP changes only m_chosen, so both flags are compared.
    return m_chosen != wasChosen || m_chosenAny != wasAny;
}

void TalkerChoice::Reset() {
    m_chosen = false;
    m_chosenAny = false;
    m_otherRun = 0;
}
