/*
 * Decides which sentences of a stream may be decoded and holds at most one notice about the talker
 * choice. Admit comes first; Observe takes what it let through and may leave a notice, which
 * TakeNotice turns into text and clears. A newer notice replaces one not yet taken.
 */
#include "nmea/SentenceGate.h"

#include "control/StartRule.h"
#include "gps/SentenceId.h"
#include "nmea/SentenceChecksum.h"

#include <algorithm>

void SentenceGate::Reset(Talkers talkers, bool verifyChecksums) {
    m_choice = TalkerChoice(talkers);
    m_verify = verifyChecksums;
    m_nWrongChecksums = 0;
    m_notice = Notice::None;
    m_bIgnoredSaid = false;
    m_id[0] = '\0';
}

bool SentenceGate::Admit(std::string_view sentence) {
    // Without verification the checksum is not even read, and the count of wrong ones stays at 0.
    if (!m_verify || SentenceChecksum::Decodable(sentence))
        return true;
    ++m_nWrongChecksums;
    return false;
}

void SentenceGate::Observe(std::string_view sentence) {
    // The identifier alone, in nearly every case: the fields are split only for another
    // talker's fix sentence under an explicit GP, which is said once.
    const std::string_view id = NmeaFieldSpans::Identifier(sentence);
    // The identifier is copied, cut to fit with its terminator, because the view points into the
    // caller's sentence.
    const auto keep = [&](Notice notice) {
        const size_t n = std::min(id.size(), sizeof m_id - 1);
        id.copy(m_id, n);
        m_id[n] = '\0';
        m_notice = notice;
    };
    if (m_choice.Observe(id)) {
        keep(Notice::Chose);
        return;
    }
    if (m_choice.Setting() != Talkers::Gp || m_bIgnoredSaid ||
        !TalkerChoice::OtherTalkersFixSentence(id))
        return;
    // Only a fix is worth a word: a receiver without one looks the same under either rule.
    const std::string_view type = SentenceId::Type(id, true);
    const NmeaFieldSpans fields(sentence.data(), sentence.size());
    // GGA tells of a fix by its quality in field 6, the other type by status "A" in field 2.
    const bool fix =
        type == "GGA" ? StartRule::IsFixQuality(fields.Field(6)) : fields.Field(2) == "A";
    if (fix) {
        // Set only on a fix, so sentences without one leave the notice still to come.
        m_bIgnoredSaid = true;
        keep(Notice::OtherTalkersIgnored);
    }
}

std::string SentenceGate::TakeNotice() {
    const Notice notice = m_notice;
    m_notice = Notice::None;
    const std::string id = m_id;
    switch (notice) {
    case Notice::None:
        break;
    case Notice::Chose:
        if (m_choice.AnyTalker())
            return "talkers auto: any, since GGA and RMC come from other talkers than GP (" + id +
                   "): every talker's sentences are decoded";
        return "talkers auto: GP, since the receiver sends " + id +
               ": only the GP talker's sentences are decoded";
    case Notice::OtherTalkersIgnored:
        return "talkers GP: " + id +
               " reports a fix but is not decoded, nor anything else not from the GP talker; "
               "--talkers any (or auto) decodes every talker";
    }
    return {};
}
