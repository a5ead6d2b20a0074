// Death-test helpers: the statement must end the process through the exit
// hook with the given status, having written the given text to standard error.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#define EXPECT_FATAL(statement, status, text) \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(status), ::testing::HasSubstr(text))

// The same where the text must close standard error: for messages that end
// with no newline or run straight into a number, and for diagnostics that
// must come just before their text.
#define EXPECT_FATAL_ENDING(statement, status, text) \
  EXPECT_EXIT(statement, ::testing::ExitedWithCode(status), ::testing::EndsWith(text))

// The same for a fatal message written to standard output: the child's
// standard output is sent to its standard error before the statement runs.
#define EXPECT_FATAL_STDOUT(statement, status, text) \
  EXPECT_FATAL(                                      \
      {                                              \
        ::fflush(stdout);                            \
        ::dup2(2, 1);                                \
        statement;                                   \
      },                                             \
      status, text)
