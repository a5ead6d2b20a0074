// A chain whose saved states cannot be written whole fails and says so, and
// the states of an earlier chain survive it: a new chain's file replaces the
// earlier one only once complete, and a restart that appends to it cuts it
// back to the earlier records. A file-size limit on the run stands for a
// full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using program_runner::run_result;

const char bivariate_data[] = "# mu\n1 -2\n# Sigma\n1 0.6\n0.6 2\n";
const char saved_states[] = "bivariate_normal.psv";

// A first chain of 2000 saved states (32004 bytes), then a second run in the
// same directory whose files may not pass 200000 bytes, while its chain of
// 20000 states would take 320004.
struct rerun {
  run_result earlier;
  std::string earlier_states;  // before the second run
  run_result limited;
};

rerun chain_again_with_limit(const std::string& name, const std::vector<std::string>& args) {
  const fs::path dir = fs::current_path() / name;
  rerun r;
  r.earlier = program_runner::run_program(dir, BIVARIATE_NORMAL_PROGRAM, "bivariate_normal",
                                          {"-mcmc", "2000", "-mcsave", "1"}, "",
                                          {{"bivariate_normal.dat", bivariate_data}});
  r.earlier_states = r.earlier.text(saved_states);
  r.limited = program_runner::wait_for(
      program_runner::start_program(dir, "bivariate_normal", args, "", "limited", 200000));
  return r;
}

bool leaves_no_partial_file(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".psv.tmp") != std::string::npos) return false;
  }
  return true;
}

TEST(ChainWriteFailures, NewChainCutByAFullDiskFailsAndKeepsTheEarlierStates) {
  const rerun r = chain_again_with_limit("new_chain", {"-mcmc", "20000", "-mcsave", "1"});
  ASSERT_EQ(r.earlier.status, 0) << r.earlier.err;
  ASSERT_EQ(r.earlier_states.size(), 4u + 2000u * 16u);
  EXPECT_EQ(r.limited.status, 1);
  EXPECT_NE(r.limited.err.find("Error writing file ./bivariate_normal.psv: File too large\n"),
            std::string::npos)
      << r.limited.err;
  EXPECT_EQ(r.limited.text(saved_states), r.earlier_states);
  EXPECT_TRUE(leaves_no_partial_file(r.limited.dir));
}

TEST(ChainWriteFailures, RestartCutByAFullDiskFailsAndKeepsTheEarlierStates) {
  const rerun r = chain_again_with_limit("restart", {"-mcr", "-mcmc", "20000", "-mcsave", "1"});
  ASSERT_EQ(r.earlier.status, 0) << r.earlier.err;
  EXPECT_EQ(r.limited.status, 1);
  EXPECT_NE(r.limited.err.find("Error writing file ./bivariate_normal.psv: File too large\n"),
            std::string::npos)
      << r.limited.err;
  EXPECT_EQ(r.limited.text(saved_states), r.earlier_states);
}

}  // namespace
