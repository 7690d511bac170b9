#pragma once
// Which talkers' sentences the decoders take. "GP" takes only the GPS talker's, as the first
// receivers sent; "any" takes every talker's (GN, GL, GA, GB, ...), merging the systems;
// "auto" chooses from what the receiver sends: while it sends GP GGA or RMC it is GP, so a GP
// receiver is shown exactly as under "GP"; once GGA and RMC come only from other talkers it
// is "any", so a modern receiver shows its fix without being told.
#include <optional>
#include <string_view>

enum class Talkers { Gp, Any, Auto };

class TalkerChoice {
public:
    // "GP", "any" or "auto", in any letter case; none for anything else.
    static std::optional<Talkers> Parse(std::string_view text);
    // The spelling used everywhere: "GP", "any", "auto".
    static const char* Name(Talkers talkers);

    explicit TalkerChoice(Talkers setting = Talkers::Auto) : m_setting(setting) {}

    // Looks at one sentence's identifier ("$GNGGA"); true when, under auto, the choice was
    // made or changed by it (the caller says which was chosen, once per change).
    bool Observe(std::string_view id);
    // Whether the decoders take every talker now.
    bool AnyTalker() const { return m_setting == Talkers::Any || m_chosenAny; }
    // Under auto: whether a choice was made yet (before one, GP's rule holds).
    bool Chosen() const { return m_chosen; }
    Talkers Setting() const { return m_setting; }
    // Forgets what was seen, as when the port is opened again (perhaps to another receiver).
    void Reset();

    // A GGA or RMC of another talker than GP ("$GNGGA"; never a proprietary "$P…" one).
    static bool OtherTalkersFixSentence(std::string_view id);
    // A GGA or RMC of the GP talker.
    static bool GpFixSentence(std::string_view id);

    // Consecutive GGA/RMC of other talkers, with none of GP's among them, after which auto
    // takes every talker: a GN receiver sends two each epoch, so it is chosen within one,
    // while a receiver that mixes GP and GN fix sentences stays GP.
    static constexpr int kOtherTalkerRun = 2;

private:
    Talkers m_setting;
    bool m_chosen = false;
    bool m_chosenAny = false;
    int m_otherRun = 0;
};
