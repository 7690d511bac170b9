#pragma once
// Lines of text laid out once and kept: a page repaints the same few texts (labels, counts,
// "#" and "0") every second, and laying a line out costs several times more than drawing it.
// One cache per thread, since Qt's text objects are not shared across threads; painting
// happens on the UI thread only.
#include <QFont>
#include <QStaticText>
#include <QString>

class QFontMetrics;

class TextRunCache {
public:
    struct Run {
        QStaticText text; // drawn with its line box's top left at the given point
        int width = 0;    // advance of the line, in pixels
    };

    // The run of line in font; fontKey is font.key(), which the caller works out once.
    static Run Get(const QString& fontKey, const QFont& font, const QFontMetrics& metrics,
                   const QString& line);
};
