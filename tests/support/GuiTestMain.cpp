// Entry point of the widget test binaries: the program's application object, offscreen, around GoogleTest.
#include "app/VeloraApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary before CTest's environment applies.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    VeloraApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
