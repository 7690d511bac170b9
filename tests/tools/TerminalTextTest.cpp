// Text from outside echoed to a terminal: control characters shown, never obeyed.
#include "tools/cli/TerminalText.h"

#include <gtest/gtest.h>

TEST(TerminalText, ControlCharactersAreShownEscapedAndTheRestIsLeftAsItIs) {
    struct Case {
        std::string given, shown;
    } cases[] = {
        {"002 00:0x:44", "002 00:0x:44"},
        {"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {"over\rwritten\n\ttab", "over\\rwritten\\n\\ttab"},
        {std::string("nul\0bel\x07"
                     "del\x7f",
                     12),
         "nul\\x00bel\\x07del\\x7f"},
        {"back\\slash", "back\\\\slash"},                         // so that an escape shown is one
        {"jos\xc3\xa9 \xe2\x80\x94", "jos\xc3\xa9 \xe2\x80\x94"}, // UTF-8 as it is
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"}, // the one-character CSI, in UTF-8
        {"\x9b"
         "31m \xe9",
         "\\x9b31m \\xe9"}, // bytes that are no UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText::Escaped(c.given), c.shown);
}
