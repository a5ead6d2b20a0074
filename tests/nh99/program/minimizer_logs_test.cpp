// The trace file "adtrace" and the value log "fmin.log": nothing happens with
// the switches off, each trace form appends one line to an existing file,
// the value log is truncated when opened and holds three lines per call,
// and a log that cannot be written only warns.
#include <cstdlib>

#include "file_size_limit.hpp"
#include "fatal_expect.hpp"
#include "program_fixture.hpp"

namespace {

using namespace program_test;

using MinimizerLogs = in_fresh_directory;

TEST_F(MinimizerLogs, TraceWithFlagZeroCreatesNoFile) {
  int n = 3;
  double d = 1.5;
  tracing_message(0, "A1");
  tracing_message(0, "A2", &n);
  tracing_message(0, "A3", 2.0);
  tracing_message(0, "A4", &d);
  EXPECT_FALSE(fs::exists("adtrace"));
}

TEST_F(MinimizerLogs, EveryTraceFormAppendsOneLineToAnExistingFile) {
  write_file("adtrace", "earlier\n");
  int n = 12;
  double d = 0.25;
  tracing_message(1, "A1");
  tracing_message(1, "B2", &n);
  tracing_message(1, "C3", 1.0 / 3.0);
  tracing_message(traceflag + 1, "D4", &d);
  EXPECT_EQ(read_file("adtrace"), "earlier\nA1\nB2 12\nC3 0.333333\nD4 0.25\n");
}

TEST_F(MinimizerLogs, TraceFileThatCannotBeOpenedIsNamed) {
  fs::create_directory("adtrace");
  ::testing::internal::CaptureStderr();
  tracing_message(1, "A1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error trying to open trace file adtrace\n");
}

TEST_F(MinimizerLogs, ValueLogIsTruncatedWhenOpenedAndHoldsThreeLinesPerCall) {
  write_file("fmin.log", "left from an earlier run\n");
  open_value_log();
  value_log().flush();
  EXPECT_EQ(read_file("fmin.log"), "");

  dvector x(1, 2);
  x(1) = 1.0;
  x(2) = 2.0 / 3.0;
  dvector g(1, 2);
  g(1) = -0.125;
  g(2) = 1e-20;
  print_values(1.0 / 7.0, x, g);
  print_values(2.0, g, x);
  EXPECT_EQ(read_file("fmin.log"),
            "0.1428571428571\n"
            " 1 0.6666666666667\n"
            " -0.125 1e-20\n"
            "2\n"
            " -0.125 1e-20\n"
            " 1 0.6666666666667\n");
  open_value_log();
  value_log().flush();
  EXPECT_EQ(read_file("fmin.log"), "");
  value_log().close();
}

TEST_F(MinimizerLogs, ValueLogThatCannotBeCreatedIsNamed) {
  fs::create_directory("fmin.log");
  ::testing::internal::CaptureStderr();
  open_value_log();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error trying to open value log file fmin.log\n");
  EXPECT_FALSE(value_log().is_open());
}

// Once a write fails the warning names the log and the reason, once; the
// run goes on.
TEST_F(MinimizerLogs, ValueLogThatCannotBeWrittenWarnsOnce) {
  dvector x(1, 40);
  x.initialize();
  EXPECT_EXIT(
      {
        limit_file_size(100);
        open_value_log();
        print_values(1.0, x, x);
        print_values(2.0, x, x);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      ::testing::StrEq("Warning -- could not write log file fmin.log: File too large\n"));
}

}  // namespace
