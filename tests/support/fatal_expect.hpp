// Death-test helper: the statement must end the process through the exit hook
// with the given status, having written the given text to standard error.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define EXPECT_FATAL(statement, status, text) \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(status), ::testing::HasSubstr(text))
