// A run whose result files cannot be written whole fails and says which
// file and why, and the results of an earlier run in the directory survive
// it unchanged. A file-size limit on the run stands for a full disk: every
// write that would take a file past it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../estimation/growfit_runner.hpp"

namespace {

namespace fs = std::filesystem;
using growfit_test::run_result;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A directory holding the results of a default run, and a second run in it
// whose files may not grow past limit bytes; the earlier run's files as they
// were before the second one.
struct rerun {
  run_result earlier;
  std::string earlier_par;
  std::string earlier_cor;
  run_result limited;
};

rerun run_again_with_limit(const std::string& name, rlim_t limit) {
  const fs::path dir = fs::current_path() / name;
  rerun r;
  r.earlier = growfit_test::run_growfit(dir, {});
  r.earlier_par = r.earlier.text("growfit.par");
  r.earlier_cor = r.earlier.text("growfit.cor");
  r.limited = program_runner::wait_for(
      program_runner::start_program(dir, "growfit", {}, "", "limited", limit));
  return r;
}

// growfit's results take 32 to 362 bytes; only the correlation report is
// larger than 300.
TEST(FailedWrites, ReportCutByAFullDiskFailsTheRunAndKeepsTheEarlierReport) {
  const rerun r = run_again_with_limit("cor_too_large", 300);
  ASSERT_EQ(r.earlier.status, 0) << r.earlier.err;
  ASSERT_GT(r.earlier_cor.size(), 300u);
  EXPECT_EQ(r.limited.status, 1);
  EXPECT_TRUE(contains(r.limited.err, "Error writing file ./growfit.cor: File too large\n"))
      << r.limited.err;
  EXPECT_EQ(r.limited.text("growfit.cor"), r.earlier_cor);
}

// Below the size of a text parameter file (188 bytes) every one of them
// fails; the run goes on to its reports, where the correlations (362
// bytes) fail too and end it. The earlier .par is still the whole, valid
// initial-value file it was. The limit leaves room for the messages.
TEST(FailedWrites, EarlierParameterFileSurvivesAFailedRunWhole) {
  const rerun r = run_again_with_limit("par_too_large", 170);
  ASSERT_EQ(r.earlier.status, 0) << r.earlier.err;
  EXPECT_EQ(r.limited.status, 1);
  EXPECT_TRUE(contains(r.limited.err,
                       "Error writing parameter file ./growfit.par: File too large\n"))
      << r.limited.err;
  EXPECT_TRUE(contains(r.limited.err, "Error writing file ./growfit.cor: File too large\n"))
      << r.limited.err;
  EXPECT_EQ(r.limited.text("growfit.par"), r.earlier_par);
}

TEST(FailedWrites, ReportThatCannotBeCreatedFailsTheRun) {
  const fs::path dir = fs::current_path() / "std_blocked";
  growfit_test::prepare_run_dir(dir);
  fs::create_directory(dir / "growfit.std");
  const run_result r = growfit_test::run_prepared(dir, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.err, "Error trying to create file ./growfit.std: Is a directory\n")) << r.err;
  EXPECT_TRUE(fs::is_directory(dir / "growfit.std"));
}

}  // namespace
