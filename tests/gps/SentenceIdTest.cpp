// The identifier of a sentence: where it ends, and the version text it may carry, as the
// receiver-family evidence, the decoders and fixora-ttff all read it.
#include "gps/SentenceId.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IdCase {
    const char* sentence;
    const char* id;
    const char* version; // nullptr: none
};

constexpr IdCase kCases[] = {
    {"$GPGGA,1,2*00", "$GPGGA", nullptr},
    {"$PFTXTQYM-FIX-SIM-1.0*09", "$PFTXTQYM-FIX-SIM-1.0", "QYM-FIX-SIM-1.0"},
    {"$PFTXTQYM2.0\r\n", "$PFTXTQYM2.0", "QYM2.0"},
    // Only the identifier holds the token.
    {"$PSRF,FTXTQYM-1*00", "$PSRF", nullptr},
    {"", "", nullptr},
};

TEST(SentenceId, EndsAtTheFirstCommaAsteriskOrLineEndAndCarriesTheVersion) {
    for (const IdCase& c : kCases) {
        const std::string_view id = SentenceId::Of(c.sentence);
        EXPECT_EQ(id, c.id) << c.sentence;
        const auto version = SentenceId::Version(id);
        EXPECT_EQ(version.has_value(), c.version != nullptr) << c.sentence;
        if (version && c.version) {
            EXPECT_EQ(*version, c.version) << c.sentence;
        }
    }
}

} // namespace
