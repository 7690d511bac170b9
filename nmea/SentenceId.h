#pragma once
// What a sentence's identifier (field 0, "$GNGGA") says: its type, where its talker is one
// decoded, and the receiver's version text. One reading for the pages' decoders and the
// start-test campaign alike, so both take the same sentences.
#include <optional>
#include <string_view>

class SentenceId {
public:
    // "$", two letters of talker, three of type.
    static constexpr size_t kLength = 6;

    // The type ("GGA" of "$GNGGA") when the talker is GP, or with anyTalker any two capital
    // letters but a proprietary "$P…" one (whose "$PGRMC" is no RMC); empty otherwise.
    static std::string_view Type(std::string_view id, bool anyTalker);
    // The version in an identifier that holds the token "FTXTQYM", from the token's fifth
    // character on ("$PFTXTQYM-FIX-SIM-1.0" gives "QYM-FIX-SIM-1.0"); none without it.
    static std::optional<std::string_view> Version(std::string_view id);
};
