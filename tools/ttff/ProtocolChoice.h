#pragma once
// The receiver family a campaign restarts: one of the family table's, or auto, the family
// that the receiver's own output gives away before the first start (psrf, the handset's,
// when none does).
#include "gps/ReceiverFamily.h"

#include <optional>
#include <string>
#include <string_view>

struct ProtocolChoice {
    std::optional<ReceiverProtocol> family; // empty for auto

    bool IsAuto() const { return !family; }
    // "auto" or the family's name, as the settings spell them.
    std::string_view Name() const;

    // A family's name or "auto", as the settings read them (in any letter case); empty for
    // any other text.
    static std::optional<ProtocolChoice> FromName(std::string_view text);
};
