#include "TextRunCache.h"

#include "ThreadCaches.h"

#include <QFontMetrics>
#include <QTransform>

#include <map>

namespace {
// Enough for every text of a few pages in one font; past it the font's table starts over
// rather than grow with whatever a receiver sends.
constexpr qsizetype kMaxRuns = 1024;

// A map, not a hash: a table keeps its place while tables of other fonts are added.
using ThreadTables = std::map<QString, TextRunCache::Table>;

ThreadTables& Tables() {
    thread_local ThreadTables tables;
    thread_local bool registered = false;
    ThreadCaches::ClearWithApplication(registered, [] {
        for (auto& [key, table] : Tables())
            table.clear();
    });
    return tables;
}
} // namespace

TextRunCache::Table& TextRunCache::TableFor(const QString& fontKey) {
    return Tables()[fontKey];
}

TextRunCache::Table& TextRunCache::TableFor(const QFont& font) {
    return TableFor(font.key());
}

TextRunCache::Run TextRunCache::Get(Table& runs, const QFont& font, const QFontMetrics& metrics,
                                    const QString& line) {
    auto it = runs.constFind(line);
    if (it != runs.constEnd())
        return *it;
    if (runs.size() >= kMaxRuns)
        runs.clear();
    Run run;
    run.text.setText(line);
    run.text.setTextFormat(Qt::PlainText);
    run.text.prepare(QTransform(), font);
    run.width = metrics.horizontalAdvance(line);
    runs.insert(line, run);
    return run;
}
