#include "TextRunCache.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QThread>
#include <QTransform>

namespace {
// Enough for every text of a few pages; past it the cache starts over rather than grow with
// whatever a receiver sends.
constexpr qsizetype kMaxRuns = 1024;

QHash<QString, TextRunCache::Run>& Runs() {
    thread_local QHash<QString, TextRunCache::Run> runs;
    // Fonts must not outlive the application: the UI thread's runs go with it, not at exit.
    thread_local bool registered = false;
    if (!registered) {
        registered = true;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            qAddPostRoutine([] { Runs().clear(); });
    }
    return runs;
}
} // namespace

TextRunCache::Run TextRunCache::Get(const QString& fontKey, const QFont& font,
                                    const QFontMetrics& metrics, const QString& line) {
    QHash<QString, Run>& runs = Runs();
    QString key = fontKey;
    key += QChar(0x1F);
    key += line;
    auto it = runs.constFind(key);
    if (it != runs.constEnd())
        return *it;
    if (runs.size() >= kMaxRuns)
        runs.clear();
    Run run;
    run.text.setText(line);
    run.text.setTextFormat(Qt::PlainText);
    run.text.prepare(QTransform(), font);
    run.width = metrics.horizontalAdvance(line);
    runs.insert(key, run);
    return run;
}
