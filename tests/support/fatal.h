// Fatal paths end the process with status 1 and "ERROR: " plus the message on standard error.
#pragma once

#include <gtest/gtest.h>

#define EXPECT_FATAL(statement, messageRegex) \
    EXPECT_EXIT({ statement; }, ::testing::ExitedWithCode(1), "ERROR: " messageRegex)
