#pragma once
// Text from outside (a log's line, a USB device's product string, a receiver's version text)
// made safe to echo to a terminal: a control character in it would otherwise be obeyed by the
// terminal (an escape sequence recolouring or clearing the screen, a carriage return writing
// over the line). Control characters are shown escaped instead, as C writes them.
#include <string>
#include <string_view>

class TerminalText {
public:
    // \r, \n, \t and \\ by name; every other C0 control character, DEL and a byte that is no
    // UTF-8 as \xHH; a C1 control character (U+0080 to U+009F) as \u0080. Everything else,
    // UTF-8 included, is left as it is.
    static std::string Escaped(std::string_view text);
};
