// GUI tests run in-process with one QApplication, off screen, set up as the program is.
#include "app/ui/application_setup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Also when ctest lists the tests, which runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An ordinary screen of 96 logical dpi, as Windows' 100 % setting: Qt 6's offscreen
    // screen has it, Qt 5's reports 100. (high_dpi_test_main.cpp sets 144.)
    qputenv("QT_FONT_DPI", "96");
    famenu::chooseStyle();
    QApplication application(argc, argv);
    famenu::setUpApplication(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
