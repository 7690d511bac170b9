#pragma once
// Text from outside (a receiver's version text, a file or port name) as it goes into a
// document that a browser or an XML reader takes: the SVG plots, the HTML report, the GPX
// track. A byte that is no UTF-8, and a control character that such documents forbid (C0 but
// tab and line feed, DEL, C1), becomes U+FFFD; the markup characters become entities.
#include <string>
#include <string_view>

class MarkupText {
public:
    // Valid UTF-8 text without forbidden control characters; the rest as it stands.
    static std::string Valid(std::string_view text);
    // Valid, then & < > " ' as entities: for element content and attribute values alike.
    static std::string Escaped(std::string_view text);
};
