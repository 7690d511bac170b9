#pragma once
// What a sentence's identifier (field 0, "$GNGGA") says: its type, where its talker is one
// decoded, and the receiver's version text. One reading for the reader's family evidence, the
// pages' decoders and the start-test campaign alike, so all of them take the same sentences.
#include <optional>
#include <string_view>

class SentenceId {
public:
    // "$", two letters of talker, three of type.
    static constexpr size_t kLength = 6;
    // The receiver's own sentence carries this token in its identifier, its version after it.
    static constexpr std::string_view kVersionToken = "FTXTQYM";

    // Field 0 of a sentence: up to its first comma or asterisk, or the end of its line.
    static std::string_view Of(std::string_view sentence);
    // The type ("GGA" of "$GNGGA") when the talker is GP, or with anyTalker any two capital
    // letters but a proprietary "$P…" one (whose "$PGRMC" is no RMC); empty otherwise.
    static std::string_view Type(std::string_view id, bool anyTalker);
    // The version in an identifier that holds kVersionToken, from the token's fifth character
    // on ("$PFTXTQYM-FIX-SIM-1.0" gives "QYM-FIX-SIM-1.0"); none without it.
    static std::optional<std::string_view> Version(std::string_view id);
};
