#include "tools/ttff/ProtocolChoice.h"

#include "platform/FixoraConfig.h"
#include "tools/cli/OptionTable.h"

#include <vector>

namespace {

constexpr std::string_view kAuto = "auto";

} // namespace

std::string_view ProtocolChoice::Name() const {
    return family ? ReceiverFamily::NameOf(*family) : kAuto;
}

std::optional<ProtocolChoice> ProtocolChoice::FromName(std::string_view text) {
    // The settings' reading, so that a name the file takes is taken here too.
    const std::string name = FixoraConfig::ProtocolValue(std::string(text));
    if (name.empty())
        return std::nullopt;
    if (name == kAuto)
        return ProtocolChoice{};
    const auto family = ReceiverFamily::FromName(name);
    if (!family)
        return std::nullopt;
    return ProtocolChoice{family};
}

std::string ProtocolChoice::NamesText() {
    std::vector<std::string_view> names;
    for (const ReceiverFamily& family : ReceiverFamily::All())
        names.push_back(family.name);
    names.push_back(kAuto);
    return OptionTable::ListText(names);
}
