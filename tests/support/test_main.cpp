// Test entry: installs a logger, makes fatal errors end the process without waiting on a message box,
// and re-executes death tests so they are safe beside the GL driver's threads.
#include "app/logger.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    installLogger(new LogSink());
    platform::setFatalBoxForTests(nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
