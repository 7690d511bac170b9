#include "MessageBox.h"

#include "FailureReason.h"
#include "UiThread.h"
#include "WindowApi.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {
std::mutex g_sinkMutex;
MessageBoxSink g_sink;
std::atomic<bool> g_closed{false};
std::vector<QPointer<QMessageBox>> g_open; // UI thread only, innermost last
std::mutex g_beepMutex;
std::map<UINT, int> g_beeps;
int g_beepTotal = 0;
} // namespace

void SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

int AfxMessageBox(LPCTSTR text, UINT type) {
    if (g_closed.load())
        return IDOK;
    CString t(text);
    // The reason of the failure this box reports, if the platform recorded one.
    const QString details = QString::fromStdString(FailureReason::Take());
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink)
        return sink(t, type);
    if (!QApplication::instance())
        return IDOK;
    UiThread::Invoke([&] {
        // Asked for from another thread, the box may come up after the quit began.
        if (g_closed.load())
            return;
        QWidget* parent = QApplication::activeWindow();
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Fixora"),
                        QString::fromStdWString(t.Str()), QMessageBox::Ok, parent);
        if (!details.isEmpty())
            box.setDetailedText(details);
        g_open.emplace_back(&box);
        box.exec();
        g_open.erase(std::remove(g_open.begin(), g_open.end(), &box), g_open.end());
    });
    return IDOK;
}

void CloseAllMessageBoxes() {
    g_closed.store(true);
    // Each box's loop is told to end; they return one after another as the handlers under
    // them unwind.
    for (auto it = g_open.rbegin(); it != g_open.rend(); ++it) {
        if (*it)
            (*it)->done(QMessageBox::Ok);
    }
}

bool MessageBoxesClosed() {
    return g_closed.load();
}

void ReopenMessageBoxes() {
    g_closed.store(false);
}

BOOL MessageBeep(UINT type) {
    {
        std::lock_guard<std::mutex> lock(g_beepMutex);
        ++g_beeps[type];
        ++g_beepTotal;
    }
    if (QApplication::instance())
        UiThread::Post([] { QApplication::beep(); });
    return TRUE;
}

int GetMessageBeepCount(UINT type) {
    std::lock_guard<std::mutex> lock(g_beepMutex);
    auto it = g_beeps.find(type);
    return it == g_beeps.end() ? 0 : it->second;
}

int GetMessageBeepTotal() {
    std::lock_guard<std::mutex> lock(g_beepMutex);
    return g_beepTotal;
}

void ResetMessageBeepCounts() {
    std::lock_guard<std::mutex> lock(g_beepMutex);
    g_beeps.clear();
    g_beepTotal = 0;
}
