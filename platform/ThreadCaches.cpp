/*
 * Registers a cache's clearing routine with Qt at most once per flag, from the application's own
 * thread only.
 */
#include "ThreadCaches.h"

#include <QCoreApplication>
#include <QThread>

void ThreadCaches::ClearWithApplication(bool& registered, void (*clear)()) {
    if (registered)
        return;
    registered = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        qAddPostRoutine(clear);
}
