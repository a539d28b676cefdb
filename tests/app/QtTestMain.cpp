// Test entry for the app layer: Qt objects need an application object and an
// event loop on the main thread.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/kit/KeyboardInput.h"
#include "support/TestOutcome.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    lumetry::KeyboardInput::install();  // as the application does
    return lumetry::testing::outcome(RUN_ALL_TESTS());
}
