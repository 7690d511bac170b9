/*
 * Keeps the protocol choice as one int, a family's number or kAuto (-1), and turns it to and from
 * its name. Parse is the one place where text becomes a choice, so Set, Canonical and Take accept
 * the same spellings. During a reading Take fills m_read, and Publish copies it to the atomic
 * m_choice that Family loads.
 */
#include "gps/ProtocolSetting.h"

#include "platform/FixoraConfig.h"

namespace {

constexpr std::string_view kAutoName = "auto";

// Known to the settings before they are first read.
[[maybe_unused]] const bool kAdded = (FixoraConfig::AddSection(ProtocolSetting::Instance()), true);

} // namespace

ProtocolSetting& ProtocolSetting::Instance() {
    // Never destroyed, as the settings that hold it are not.
    static ProtocolSetting* setting = new ProtocolSetting;
    return *setting;
}

std::optional<int> ProtocolSetting::Parse(std::string_view text) {
    text = Trimmed(text);
    if (Names(text, kAutoName))
        return kAuto;
    if (const auto family = ReceiverFamily::FromName(text))
        return static_cast<int>(*family);
    return std::nullopt;
}

std::optional<ReceiverProtocol> ProtocolSetting::Family() const {
    ReadOnce();
    // Loaded once, so that the test and the cast see the same value even if another thread stores
    // a new choice in between.
    const int choice = m_choice.load();
    if (choice == kAuto)
        return std::nullopt;
    return static_cast<ReceiverProtocol>(choice);
}

std::string ProtocolSetting::Text() const {
    const auto family = Family();
    return std::string(family ? ReceiverFamily::NameOf(*family) : kAutoName);
}

bool ProtocolSetting::Set(std::string_view text) {
    const auto choice = Parse(text);
    if (!choice)
        return false;
    // Comes before the store: a first reading set off later would publish over this choice.
    ReadOnce();
    m_choice = *choice;
    return true;
}

std::string ProtocolSetting::Canonical(std::string_view text) {
    const auto choice = Parse(text);
    if (!choice)
        return "";
    return std::string(*choice == kAuto
                           ? kAutoName
                           : ReceiverFamily::NameOf(static_cast<ReceiverProtocol>(*choice)));
}

std::string ProtocolSetting::Choices() {
    std::string text;
    for (const std::string_view name : ReceiverFamily::Names())
        text += std::string(name) + ", ";
    // Cuts the ", " after the last name. The family table must hold at least one name, or the size
    // would wrap below zero.
    text.resize(text.size() - 2);
    return text + " or " + std::string(kAutoName);
}

std::string ProtocolSetting::Take(std::string_view, const std::string& value) {
    const auto choice = Parse(value);
    if (!choice)
        return "\"" + value + "\" is not a protocol (" + Choices() + ")";
    m_read = *choice;
    return "";
}
