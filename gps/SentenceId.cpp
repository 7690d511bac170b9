/*
 * Cuts a sentence's first field into its parts as views of the caller's own text, so nothing is
 * copied and a result lasts only as long as that text.
 */
#include "gps/SentenceId.h"

namespace {

constexpr size_t kTalkerEnd = 3;
// The version shown starts at the token's fifth character.
constexpr size_t kVersionOffset = 4;

bool Capital(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::string_view SentenceId::Of(std::string_view sentence) {
    // Without a delimiter the length is npos, which keeps the whole text.
    return sentence.substr(0, sentence.find_first_of(",*\r\n"));
}

std::string_view SentenceId::Type(std::string_view id, bool anyTalker) {
    // The length is tested first, so an empty id is never indexed.
    if (id.size() != kLength || id[0] != '$')
        return {};
    const bool talker =
        anyTalker ? Capital(id[1]) && Capital(id[2]) && id[1] != 'P' : id[1] == 'G' && id[2] == 'P';
    return talker ? id.substr(kTalkerEnd) : std::string_view();
}

std::optional<std::string_view> SentenceId::Version(std::string_view id) {
    const size_t p = id.find(kVersionToken);
    if (p == std::string_view::npos)
        return std::nullopt;
    return id.substr(p + kVersionOffset);
}
