#pragma once
// "[receiver] protocol" (FIXORA_RECEIVER_PROTOCOL, fixora --protocol): the receiver family the
// restart and development-data commands are sent for, psrf (the handset's) by default, or
// auto: the family the receiver shows after each Open. The names are the family table's.
#include "gps/ReceiverFamily.h"

#include "platform/SettingsSection.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProtocolSetting : public SettingsSection {
public:
    static ProtocolSetting& Instance();

    // The family named; none under auto.
    std::optional<ReceiverProtocol> Family() const;
    bool Detects() const { return !Family(); }
    // "psrf", ... or "auto".
    std::string Text() const;
    // For this run (the command line, tests) until the settings are read again: false, and
    // nothing changed, for a text that names no choice.
    bool Set(std::string_view text);

    // The choice a text names, in any letter case, in its own spelling ("UBX" gives "ubx");
    // empty when it names none.
    static std::string Canonical(std::string_view text);
    // "psrf, pmtk, ubx, pair or auto", for a message that says what may be given.
    static std::string Choices();

private:
    ProtocolSetting() = default;

    std::string_view Name() const override { return "receiver"; }
    std::vector<std::string_view> Keys() const override { return {"protocol"}; }
    void Restart() override { m_read = kDefault; }
    std::string Take(std::string_view key, const std::string& value) override;
    void Publish() override { m_choice = m_read; }

    // A ReceiverProtocol, or kAuto.
    static constexpr int kAuto = -1;
    static constexpr int kDefault = static_cast<int>(ReceiverProtocol::Psrf);
    static std::optional<int> Parse(std::string_view text);

    std::atomic<int> m_choice{kDefault};
    int m_read = kDefault; // during a reading
};
