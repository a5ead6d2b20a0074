// The row-split model under mpirun with 1, 3 and 5 processes against the same
// model on one process: objective and gradient at a point, the estimates and
// the standard-deviation report; and a slave that stops answering or dies
// ends the run with a non-zero status instead of a hang.
#include "parallel_runs.hpp"

namespace {

using namespace parallel_runs;

const model_program split_rows{"split_rows", SPLIT_ROWS_PROGRAM, SPLIT_ROWS_MPI_PROGRAM,
                               SPLIT_ROWS_DATA};

run_result run_single(const std::string& name, const std::vector<std::string>& args) {
  return parallel_runs::run_single(split_rows, name, args);
}

run_result run_parallel(const std::string& name, int processes, const std::vector<std::string>& args) {
  return parallel_runs::run_parallel(split_rows, name, processes, args);
}

std::vector<double> report_numbers(const run_result& r) {
  return parallel_runs::report_numbers(r, "split_rows.std");
}

TEST(ParallelRuns, ObjectiveAndGradientAtAPointAreThoseOfOneProcess) {
  const run_result one = run_single("one_point", {"-noest", "-atpoint"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::vector<double> want = numbers_in(one.text("split_rows.grad"));
  ASSERT_EQ(want.size(), 4u);
  for (int k : {1, 3, 5}) {
    const run_result r = run_parallel("point_" + std::to_string(k), k, {"-noest", "-atpoint"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_relative(numbers_in(r.text("split_rows.grad")), want, 1e-12,
                    std::to_string(k) + " processes");
  }
}

TEST(ParallelRuns, EstimatesAndStandardDeviationReportAreThoseOfOneProcess) {
  const run_result one = run_single("one_fit", {});
  ASSERT_EQ(one.status, 0) << one.err;
  for (int k : {3, 5}) {
    const run_result r = run_parallel("fit_" + std::to_string(k), k, {});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_relative(r.par_values("split_rows.par"), one.par_values("split_rows.par"), 1e-5,
                    std::to_string(k) + " processes, estimates");
    expect_relative(report_numbers(r), report_numbers(one), 1e-6,
                    std::to_string(k) + " processes, report");
    expect_relative(hessian_rows(r), hessian_rows(one), 1e-6,
                    std::to_string(k) + " processes, Hessian");
  }
}

// The objective on the header line of a text parameter file.
double header_objective(const run_result& r, const std::string& file) {
  const std::string text = r.text(file);
  const std::string head = "Objective function value = ";
  const std::size_t at = text.find(head);
  return at == std::string::npos ? NAN : std::stod(text.substr(at + head.size()));
}

// At a fixed point (the fit of one process as the start, no minimisation)
// the parameter files' headers hold the whole objective, the slaves' parts
// included, and every report is that of one process to its printed digits.
TEST(ParallelRuns, ParameterFileHeadersHoldTheWholeObjective) {
  const run_result fit = run_single("header_fit", {});
  ASSERT_EQ(fit.status, 0) << fit.err;
  const std::vector<std::string> at_fit = {"-ainp", (fit.dir / "split_rows.par").string(), "-maxfn", "0"};
  const run_result one = run_single("header_one", at_fit);
  ASSERT_EQ(one.status, 0) << one.err;
  for (int k : {2, 3}) {
    const run_result r = run_parallel("header_" + std::to_string(k), k, at_fit);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"split_rows.p01", "split_rows.par"}) {
      const double want = header_objective(one, file);
      EXPECT_NEAR(header_objective(r, file), want, 1e-10 * std::fabs(want)) << k << " processes, " << file;
    }
    for (const char* file : {"split_rows.p01", "split_rows.par", "split_rows.std", "split_rows.cor"}) {
      EXPECT_EQ(r.text(file), one.text(file)) << k << " processes, " << file;
    }
  }
}

// The profile section of a plot file. (Its normal approximation is symmetric,
// so the ties of its minimum-width limits fall by the last bits of the sums.)
std::string profile_section(const run_result& r) {
  const std::string text = r.text("slope.plt");
  return text.substr(0, text.find("Normal approximation"));
}

// A profile run ends with status 1 after its profiles, in parallel too.
TEST(ParallelRuns, ProfilesAreThoseOfOneProcess) {
  const run_result one = run_single("one_profile", {"-lprof"});
  ASSERT_EQ(one.status, 1) << one.err;
  const run_result r = run_parallel("profile_2", 2, {"-lprof"});
  ASSERT_EQ(r.status, 1) << r.err;
  expect_relative(numbers_in(profile_section(r)), numbers_in(profile_section(one)), 1e-6,
                  "profile of the slope");
}

TEST(ParallelRuns, OnlyTheMasterWritesFiles) { expect_slaves_write_no_files(split_rows); }

TEST(ParallelRuns, ASlaveThatStopsAnsweringEndsTheRun) {
  const run_result r = run_parallel("hang", 3, {"-hangslave", "-mpitimeout", "2"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Error -- no answer from slave 2 within 2 seconds"), std::string::npos)
      << r.err;
}

TEST(ParallelRuns, ASlaveThatDiesEndsTheRun) {
  const run_result r = run_parallel("die", 3, {"-killslave", "-mpitimeout", "5"});
  EXPECT_TRUE(r.status != 0 || r.signal != 0);
}

}  // namespace
