#include "tools/ttff/ProtocolChoice.h"

#include "gps/ProtocolSetting.h"

namespace {

constexpr std::string_view kAuto = "auto";

} // namespace

std::string_view ProtocolChoice::Name() const {
    return family ? ReceiverFamily::NameOf(*family) : kAuto;
}

std::optional<ProtocolChoice> ProtocolChoice::FromName(std::string_view text) {
    // The settings' reading, so that a name the file takes is taken here too.
    const std::string name = ProtocolSetting::Canonical(text);
    if (name.empty())
        return std::nullopt;
    if (name == kAuto)
        return ProtocolChoice{};
    const auto family = ReceiverFamily::FromName(name);
    if (!family)
        return std::nullopt;
    return ProtocolChoice{family};
}
