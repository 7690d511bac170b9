/*
 * Converts between Qt fonts and LOGFONT descriptions. Of always writes a negative height, which
 * Resolve reads back as a pixel size; a positive height has to be searched for.
 */
#include "FontDescription.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QString>

#include <algorithm>
#include <cmath>

LOGFONT FontDescription::Of(const QFont& font, const QPaintDevice* device) {
    LOGFONT d;
    int pixels = font.pixelSize();
    // A font sized in points reports no pixel size, so it is worked out from the resolution: 10
    // points at 96 DPI is 13.3, rounded to 13.
    if (pixels <= 0) {
        const int dpi = device ? device->logicalDpiY() : 96;
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
    }
    d.lfHeight = -pixels;
    d.lfWeight = font.weight();
    d.lfItalic = font.italic() ? 1 : 0;
    // One place is kept for the terminator, which toWCharArray does not write.
    const QString family = font.family().left(LF_FACESIZE - 1);
    family.toWCharArray(d.lfFaceName);
    d.lfFaceName[family.size()] = 0;
    return d;
}

QFont FontDescription::Resolve(const LOGFONT& description, const QFont& base) {
    QFont font = base;
    const QString face = QString::fromWCharArray(
        description.lfFaceName,
        static_cast<qsizetype>(
            std::find(description.lfFaceName, description.lfFaceName + LF_FACESIZE, L'\0') -
            description.lfFaceName));
    if (!face.isEmpty() && face != base.family())
        font.setFamily(face);
    if (description.lfWeight != FW_DONTCARE && description.lfWeight != base.weight())
        font.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(description.lfWeight, 1, 1000)));
    if ((description.lfItalic != 0) != base.italic())
        font.setItalic(description.lfItalic != 0);
    if (description.lfHeight < 0) {
        font.setPixelSize(-description.lfHeight);
    } else if (description.lfHeight > 0) {
        // A line's height: the largest characters whose lines are no taller.
        int pixels = description.lfHeight;
        // Tries sizes downwards from the line height itself and stops at the first that fits, or
        // at 1 pixel if none does.
        for (; pixels > 1; --pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).height() <= description.lfHeight)
                break;
        }
        font.setPixelSize(pixels);
    }
    return font;
}
