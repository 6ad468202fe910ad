#include "ui/app/Application.h"

#include <gtest/gtest.h>

// Widget tests need one application object for the whole run: the program's own.
int main(int argc, char** argv) {
    leafcraft::TApplication app(argc, argv);
    // Closing a window under test must not end the event loops of the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
