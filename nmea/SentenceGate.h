#pragma once
// Which of one stream's sentences are decoded, and by which talkers' rule: one per stream (an
// Open of the port, a run of fixora-decode). A sentence whose checksum is there and wrong was
// damaged on the way and is not decoded (it was shown and logged already, as received); the
// talker choice follows what the receiver sends (nmea/TalkerChoice.h). What the choice comes
// to is said once for each change, and under an explicit "GP" a fix from another talker that
// is left undecoded is said once, so that a modern receiver is never silently shown as one
// without a fix. The caller says it, on its own standard error and with its own name.
#include "gps/LineSink.h"
#include "nmea/NmeaFieldSpans.h"
#include "nmea/TalkerChoice.h"

#include <string>
#include <string_view>

class SentenceGate {
public:
    // verifyChecksums false is the first receivers' rule: every sentence is decoded as it
    // stands, its checksum unread and its fields untested.
    explicit SentenceGate(Talkers talkers = Talkers::Auto, bool verifyChecksums = true) {
        Reset(talkers, verifyChecksums);
    }
    // A new stream: what was seen is forgotten, and nothing said yet.
    void Reset(Talkers talkers, bool verifyChecksums);

    // Whether the sentence (from its '$', without the line end) may be decoded: false for a
    // wrong checksum while checksums are verified, which is counted. The byte rules' sum of
    // it, where known, spares a walk over it.
    bool Admit(std::string_view sentence, const LineSink::SentenceSum& sum = {});
    // An admitted sentence (as Admit takes it): the talker choice hears of its identifier.
    void Observe(std::string_view sentence) {
        // An explicit choice has nothing to learn, but under GP the one notice to come.
        if (m_choice.Setting() == Talkers::Any ||
            (m_choice.Setting() == Talkers::Gp && m_bIgnoredSaid))
            return;
        ObserveIdentifier(sentence);
    }

    bool AnyTalker() const { return m_choice.AnyTalker(); }
    // Whether fields are tested before they are believed (a position that cannot be true is
    // unknown), with the checksums.
    bool Verifies() const { return m_verify; }
    Talkers Setting() const { return m_choice.Setting(); }
    // Under auto: whether the talkers were chosen yet.
    bool Chosen() const { return m_choice.Chosen(); }
    long long WrongChecksums() const { return m_nWrongChecksums; }

    bool HasNotice() const { return m_notice != Notice::None; }
    // The text of what there is to say, without the program's name; empty when nothing. Said
    // once: the next call has nothing until the choice changes again.
    std::string TakeNotice();

private:
    enum class Notice { None, Chose, OtherTalkersIgnored };

    void ObserveIdentifier(std::string_view sentence);

    TalkerChoice m_choice;
    bool m_verify = true;
    long long m_nWrongChecksums = 0;
    Notice m_notice = Notice::None;
    bool m_bIgnoredSaid = false;
    // The identifier that the notice is about ("$GNGGA").
    char m_id[NmeaFieldSpans::kKeptFields] = {};
};
