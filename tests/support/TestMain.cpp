// Test entry point: a Qt application on the offscreen platform (no X server needed), with the
// dialog font loaded, and message boxes answered at once by a recording sink.
#include "support/TestEnv.h"

#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
// The offscreen platform says at every sheet that it cannot raise windows; that is noise here.
void QuietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.startsWith(QLatin1String("This plugin does not support")) ||
        msg.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}
} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietHandler);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library; numbers in sentences and logs are
    // always written with a '.', whatever the desktop's language.
    setlocale(LC_NUMERIC, "C");
    UiThread::Init();
    UiMetrics::LoadFonts();
    QApplication::setFont(UiMetrics::DialogFont());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestEnv);
    return RUN_ALL_TESTS();
}
