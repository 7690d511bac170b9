#pragma once
// Fonts between their descriptions (LOGFONT, as the program asks for them) and Qt's fonts (as
// text is drawn in them). A description is read against a font it changes: whatever it leaves
// open (an empty face, FW_DONTCARE, a height of 0) stays as that font has it, so a font made
// from a window's own description draws exactly as the window's font.
#include "GdiApi.h"

#include <QFont>

class QPaintDevice;

class FontDescription {
public:
    // The description of font as drawn on device (nullptr: the screen): its characters'
    // height in pixels, as a negative lfHeight, its weight, slant and face.
    static LOGFONT Of(const QFont& font, const QPaintDevice* device);
    // The font that description asks for, the unset parts taken from base.
    static QFont Resolve(const LOGFONT& description, const QFont& base);
};
