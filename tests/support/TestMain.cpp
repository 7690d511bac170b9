// Test entry point: a Qt application on the offscreen platform (no X server needed), with the
// dialog font loaded, and message boxes answered at once by a recording sink.
#include "support/TestEnv.h"

#include "platform/UiMetrics.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    UiMetrics::LoadFonts();
    QApplication::setFont(UiMetrics::DialogFont());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TestEnv);
    return RUN_ALL_TESTS();
}
