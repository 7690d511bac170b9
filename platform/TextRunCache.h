#pragma once
// Lines of text laid out once and kept: a page repaints the same few texts (labels, counts,
// "#" and "0") every second, and laying a line out costs several times more than drawing it.
// One cache per thread, since Qt's text objects are not shared across threads; painting
// happens on the UI thread only. The runs are kept by font, so that a caller that holds its
// font's table looks a line up by the line alone.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QFontMetrics;

class TextRunCache {
public:
    struct Run {
        QStaticText text; // drawn with its line box's top left at the given point
        int width = 0;    // advance of the line, in pixels
    };
    // One font's runs on this thread, by line; it stays where it is for the thread's life.
    using Table = QHash<QString, Run>;

    // The table of the font whose font.key() is fontKey.
    static Table& TableFor(const QString& fontKey);
    // The table of font. Its key costs more to work out than a paint's text lookups: a caller
    // that draws in the font again and again keeps the table (the device contexts' fonts do).
    static Table& TableFor(const QFont& font);
    // The run of line in font, whose table is runs.
    static Run Get(Table& runs, const QFont& font, const QFontMetrics& metrics,
                   const QString& line);
};
