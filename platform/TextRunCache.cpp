#include "TextRunCache.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QThread>
#include <QTransform>

#include <map>
#include <utility>
#include <vector>

namespace {
// Enough for every text of a few pages in one font; past it the font's table starts over
// rather than grow with whatever a receiver sends.
constexpr qsizetype kMaxRuns = 1024;
// Fonts remembered with their tables: the few that the pages draw in.
constexpr size_t kRecentFonts = 8;

struct ThreadTables {
    // A map, not a hash: a table keeps its place while tables of other fonts are added.
    std::map<QString, TextRunCache::Table> byKey;
    std::vector<std::pair<QFont, TextRunCache::Table*>> recent;
};

ThreadTables& Tables() {
    thread_local ThreadTables tables;
    // Fonts must not outlive the application: the UI thread's runs go with it, not at exit.
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            qAddPostRoutine([] {
                for (auto& [key, table] : Tables().byKey)
                    table.clear();
                Tables().recent.clear();
            });
    }
    return tables;
}
} // namespace

TextRunCache::Table& TextRunCache::TableFor(const QString& fontKey) {
    return Tables().byKey[fontKey];
}

TextRunCache::Table& TextRunCache::TableFor(const QFont& font) {
    auto& recent = Tables().recent;
    for (const auto& [known, table] : recent) {
        if (known == font)
            return *table;
    }
    Table& table = TableFor(font.key());
    if (recent.size() >= kRecentFonts)
        recent.erase(recent.begin());
    recent.emplace_back(font, &table);
    return table;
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
