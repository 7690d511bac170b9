#pragma once
// "[nmea]": which talkers' sentences are decoded (talkers: auto by default, GP or any, as
// TalkerChoice reads them) and whether a sentence's checksum is verified (checksums: verify
// by default, or ignore). FIXORA_NMEA_TALKERS and FIXORA_NMEA_CHECKSUMS, and fixora's
// --talkers and --checksums, set them too.
#include "nmea/TalkerChoice.h"

#include "platform/SettingsSection.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NmeaSettings : public SettingsSection {
public:
    static NmeaSettings& Instance();

    Talkers TalkersSetting() const;
    // verify: a sentence whose checksum is wrong is shown and logged but not decoded, nor a
    // position that cannot be true believed; ignore: everything decoded as it stands.
    bool VerifiesChecksums() const;

    // For this run (the command line, tests) until the settings are read again: false, and
    // nothing changed, for a text that names no choice.
    bool SetTalkers(std::string_view text);
    bool SetChecksums(std::string_view text);

    // The talker choice a text names, in any letter case, white space around it ignored.
    static std::optional<Talkers> TalkersFrom(std::string_view text);
    // "verify" gives true, "ignore" false, in any letter case; none for other texts.
    static std::optional<bool> VerifyFrom(std::string_view text);
    // "verify" or "ignore".
    static const char* ChecksumsName(bool verify);
    // "verify or ignore", for a message that says what may be given.
    static std::string ChecksumChoices();

private:
    NmeaSettings() = default;

    std::string_view Name() const override { return "nmea"; }
    std::vector<std::string_view> Keys() const override { return {"talkers", "checksums"}; }
    void Restart() override;
    std::string Take(std::string_view key, const std::string& value) override;
    void Publish() override;

    std::atomic<Talkers> m_talkers{Talkers::Auto};
    std::atomic<bool> m_verify{true};
    // During a reading.
    Talkers m_readTalkers = Talkers::Auto;
    bool m_readVerify = true;
};
