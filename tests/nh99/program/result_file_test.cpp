// The result files: a replaced file appears whole at its commit and not
// before, a writer that stops early or fails leaves the earlier file as it
// was, an appended file is cut back after a failure, and every failure names
// the file and the system's reason, ending the run, reporting it or warning
// as the writer asked. A file-size limit makes the writes fail as a full
// disk does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_expect.hpp"
#include "file_size_limit.hpp"
#include "program/result_file.hpp"
#include "program_fixture.hpp"

namespace {

using program_test::entries_below;
using program_test::read_file;
using program_test::write_file;
namespace fs = std::filesystem;

class ResultFile : public program_test::in_fresh_directory {};

TEST_F(ResultFile, ReplacesTheEarlierFileOnlyWhenCommitted) {
  write_file("out.txt", "earlier");
  write_file("out.bin", "earlier");
  result_file<std::ofstream> text("out.txt");
  result_file<uostream> binary("out.bin");
  text << "x = " << 2.5 << '\n';
  binary << 7 << 2.5;
  text.flush();
  binary.flush();
  EXPECT_EQ(read_file("out.txt"), "earlier");
  EXPECT_EQ(read_file("out.bin"), "earlier");
  EXPECT_EQ(entries_below(".").size(), 4u);

  EXPECT_TRUE(text.commit());
  EXPECT_TRUE(binary.commit());
  EXPECT_EQ(read_file("out.txt"), "x = 2.5\n");
  std::string bytes(12, '\0');
  const std::int32_t n = 7;
  const double x = 2.5;
  std::memcpy(&bytes[0], &n, 4);
  std::memcpy(&bytes[4], &x, 8);
  EXPECT_EQ(read_file("out.bin"), bytes);
  EXPECT_EQ(entries_below("."), (std::vector<std::string>{"out.bin", "out.txt"}));
}

TEST_F(ResultFile, WriterThatStopsEarlyLeavesTheEarlierFile) {
  write_file("out.txt", "earlier");
  {
    result_file<std::ofstream> text("out.txt");
    text << "half of it";
  }
  EXPECT_EQ(read_file("out.txt"), "earlier");
  EXPECT_EQ(entries_below("."), std::vector<std::string>{"out.txt"});
}

// Both ways a write reaches the file: through the buffer, and straight from
// the caller for a block larger than the buffer.
TEST_F(ResultFile, FailedWriteEndsTheRunAndLeavesTheEarlierFileWhole) {
  write_file("out.txt", "earlier");
  for (std::size_t size : {5000u, 300000u}) {
    EXPECT_FATAL(
        {
          limit_file_size(1000);
          result_file<std::ofstream> text("out.txt");
          text << std::string(size, 'x');
          text.commit();
        },
        1, "Error writing file out.txt: File too large\n");
    EXPECT_EQ(read_file("out.txt"), "earlier");
    EXPECT_EQ(entries_below("."), std::vector<std::string>{"out.txt"});
  }
}

TEST_F(ResultFile, AppendedFileGrowsAndIsCutBackWhenItsWriteFails) {
  write_file("states.bin", std::string(100, 'a'));
  {
    result_file<uostream> states("states.bin", result_write::append);
    states << 1.0;
    EXPECT_TRUE(states.commit());
  }
  EXPECT_EQ(read_file("states.bin").size(), 108u);
  EXPECT_FATAL(
      {
        limit_file_size(1000);
        result_file<uostream> states("states.bin", result_write::append);
        for (int i = 0; i < 200; ++i) states << static_cast<double>(i);
        states.commit();
      },
      1, "Error writing file states.bin: File too large\n");
  EXPECT_EQ(read_file("states.bin").size(), 108u);
}

TEST_F(ResultFile, FileThatCannotBeCreatedEndsTheRunWithTheReason) {
  EXPECT_FATAL(result_file<std::ofstream>("no_such_dir/out.txt"), 1,
               "Error trying to create file no_such_dir/out.txt: No such file or directory\n");
  fs::create_directory("out.std");
  EXPECT_FATAL(result_file<std::ofstream>("out.std").commit(), 1,
               "Error trying to create file out.std: Is a directory\n");
  EXPECT_EQ(entries_below("."), std::vector<std::string>{"out.std"});
}

TEST_F(ResultFile, ReportedFailureIsNamedAndLeftToTheCaller) {
  fs::create_directory("model.par");
  result_file<std::ofstream> text("model.par", result_write::replace, write_failure::report,
                                  "parameter file");
  text << "1\n";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(text.commit());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error trying to create parameter file model.par: Is a directory\n");
  EXPECT_EQ(entries_below("."), std::vector<std::string>{"model.par"});
}

TEST_F(ResultFile, LogThatCannotBeWrittenOnlyWarns) {
  EXPECT_EXIT(
      {
        limit_file_size(1000);
        {
          result_file<std::ofstream> log("run.log", result_write::in_place, write_failure::warn,
                                         "log file");
          log << std::string(5000, 'x');
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      ::testing::HasSubstr("Warning -- could not write log file run.log: File too large\n"));
  // What fitted stays: a log shows how far the run got.
  EXPECT_EQ(read_file("run.log").size(), 1000u);
}

}  // namespace
