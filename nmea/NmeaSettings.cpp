/*
 * Holds the two settings twice: Take fills plain members while a reading runs, and Publish copies
 * them into the atomics that the getters load. The getters and setters call ReadOnce before they
 * touch the atomics. Texts from the settings and from the setters pass through the same two
 * parsers, so both accept the same spellings.
 */
#include "nmea/NmeaSettings.h"

#include "platform/FixoraConfig.h"

namespace {

// The checksum rules by name; the first is the default.
constexpr std::string_view kChecksumRules[] = {"verify", "ignore"};

// "GP, any or auto", in the talker choice's own spellings.
std::string TalkerChoices() {
    return std::string(TalkerChoice::Name(Talkers::Gp)) + ", " + TalkerChoice::Name(Talkers::Any) +
           " or " + TalkerChoice::Name(Talkers::Auto);
}

// Known to the settings before they are first read.
[[maybe_unused]] const bool kAdded = (FixoraConfig::AddSection(NmeaSettings::Instance()), true);

} // namespace

NmeaSettings& NmeaSettings::Instance() {
    // Never destroyed, as the settings that hold it are not.
    static NmeaSettings* settings = new NmeaSettings;
    return *settings;
}

Talkers NmeaSettings::TalkersSetting() const {
    ReadOnce();
    return m_talkers.load();
}

bool NmeaSettings::VerifiesChecksums() const {
    ReadOnce();
    return m_verify.load();
}

std::optional<Talkers> NmeaSettings::TalkersFrom(std::string_view text) {
    return TalkerChoice::Parse(Trimmed(text));
}

std::optional<bool> NmeaSettings::VerifyFrom(std::string_view text) {
    text = Trimmed(text);
    // The answer is whether the matched rule is the first one: "ignore" matches the second entry
    // and gives false.
    for (std::string_view rule : kChecksumRules) {
        if (Names(text, rule))
            return rule == kChecksumRules[0];
    }
    return std::nullopt;
}

std::string NmeaSettings::ChecksumChoices() {
    return std::string(kChecksumRules[0]) + " or " + std::string(kChecksumRules[1]);
}

const char* NmeaSettings::ChecksumsName(bool verify) {
    // The views cover whole string literals, so data() ends in a zero byte.
    return verify ? kChecksumRules[0].data() : kChecksumRules[1].data();
}

bool NmeaSettings::SetTalkers(std::string_view text) {
    const auto talkers = TalkersFrom(text);
    if (!talkers)
        return false;
    // Read first, store after: a first reading that came later would publish over the value set
    // here.
    ReadOnce();
    m_talkers = *talkers;
    return true;
}

bool NmeaSettings::SetChecksums(std::string_view text) {
    const auto verify = VerifyFrom(text);
    if (!verify)
        return false;
    ReadOnce();
    m_verify = *verify;
    return true;
}

// Back to the defaults, so that a key absent from the new reading does not keep its earlier value.
void NmeaSettings::Restart() {
    m_readTalkers = Talkers::Auto;
    m_readVerify = true;
}

// Returns an empty text on success, otherwise the message, with the value read so far left
// unchanged. A key other than "checksums" is taken as "talkers", the only other one Keys lists.
std::string NmeaSettings::Take(std::string_view key, const std::string& value) {
    if (key == "checksums") {
        const auto verify = VerifyFrom(value);
        if (!verify)
            return "\"" + value + "\" is not a checksum rule (" + ChecksumChoices() + ")";
        m_readVerify = *verify;
        return "";
    }
    const auto talkers = TalkersFrom(value);
    if (!talkers)
        return "\"" + value + "\" is not a talker choice (" + TalkerChoices() + ")";
    m_readTalkers = *talkers;
    return "";
}

void NmeaSettings::Publish() {
    m_talkers = m_readTalkers;
    m_verify = m_readVerify;
}
