// The random-effects model poisson_intercepts under mpirun with 1 and 3
// processes, its separable calls split over them, against the same model on
// one process: estimates (fixed and random effects), the Hessian and the
// standard-deviation report, in one phase and in two; the slaves' share of
// the calls; no files from the slaves; a Metropolis chain; and a slave that
// stops answering or dies in the middle of the Laplace calculator's exchange
// ends the run. The state-space model random_walk, whose Hessian is banded,
// is computed by the master alone while the slaves follow; the profile of a
// random-effects model (bounded_intercepts) is that of one process.
#include "parallel_runs.hpp"

namespace {

using namespace parallel_runs;

const model_program poisson{"poisson_intercepts", POISSON_INTERCEPTS_PROGRAM,
                            POISSON_INTERCEPTS_MPI_PROGRAM, POISSON_INTERCEPTS_DATA};
const model_program walk{"random_walk", RANDOM_WALK_PROGRAM, RANDOM_WALK_MPI_PROGRAM,
                         RANDOM_WALK_DATA};
const model_program bounded{"bounded_intercepts", BOUNDED_INTERCEPTS_PROGRAM,
                            BOUNDED_INTERCEPTS_MPI_PROGRAM, BOUNDED_INTERCEPTS_DATA};

std::size_t count_of(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

TEST(ParallelRandomEffects, FitIsThatOfOneProcess) {
  const run_result one = run_single(poisson, "re_one", {});
  ASSERT_EQ(one.status, 0) << one.err;
  for (int k : {1, 3}) {
    const std::string what = std::to_string(k) + " processes";
    const run_result r = run_parallel(poisson, "re_" + std::to_string(k), k, {});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_relative(r.par_values("poisson_intercepts.par"), one.par_values("poisson_intercepts.par"),
                    1e-6, what + ", estimates");
    expect_relative(hessian_rows(r), hessian_rows(one), 1e-6, what + ", Hessian");
    expect_relative(report_numbers(r, "poisson_intercepts.std"),
                    report_numbers(one, "poisson_intercepts.std"), 1e-6, what + ", report");
    // The slaves follow every step of the calculator without printing it.
    EXPECT_EQ(count_of(r.out, "inner maxg"), count_of(one.out, "inner maxg")) << what;
  }
}

// Each phase sets up the calculators anew, on the slaves too.
TEST(ParallelRandomEffects, EveryPhaseIsThatOfOneProcess) {
  const run_result one = run_parallel(poisson, "re_phases_1", 1, {"-twophases"});
  ASSERT_EQ(one.status, 0) << one.err;
  const run_result r = run_parallel(poisson, "re_phases_3", 3, {"-twophases"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"poisson_intercepts.p01", "poisson_intercepts.par"}) {
    expect_relative(r.par_values(file), one.par_values(file), 1e-6, file);
  }
  expect_relative(report_numbers(r, "poisson_intercepts.std"),
                  report_numbers(one, "poisson_intercepts.std"), 1e-6, "report");
}

// The objective of the first line of a .par file.
double objective_of(const run_result& r) {
  const std::string text = r.text("poisson_intercepts.par");
  const std::string label = "Objective function value = ";
  const std::size_t at = text.find(label);
  return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// With 3 processes the slaves take calls 2, 3, 5, 6, ...: 20 of the 30
// groups, each shifted by 1 where a slave computes it.
TEST(ParallelRandomEffects, TheSlavesComputeTheirShareOfTheCalls) {
  const run_result one = run_single(poisson, "re_unshifted", {});
  ASSERT_EQ(one.status, 0) << one.err;
  const run_result r = run_parallel(poisson, "re_shifted", 3, {"-slaveshift"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NEAR(objective_of(r), objective_of(one) + 20.0, 1e-3);
  expect_relative(r.par_values("poisson_intercepts.par"), one.par_values("poisson_intercepts.par"),
                  1e-6, "estimates");
}

// The draws of a .psv file: an int32 count of parameters, then the draws.
std::vector<double> saved_draws(const run_result& r) {
  const std::string bytes = r.text("poisson_intercepts.psv");
  if (bytes.size() < sizeof(std::int32_t)) return {};
  std::vector<double> v((bytes.size() - sizeof(std::int32_t)) / sizeof(double));
  std::memcpy(v.data(), bytes.data() + sizeof(std::int32_t), v.size() * sizeof(double));
  return v;
}

// The chain evaluates the Laplace approximation at every draw, which the
// slaves follow as they do the estimation's.
TEST(ParallelRandomEffects, MetropolisChainIsThatOfOneProcess) {
  const std::vector<std::string> args{"-mcmc", "200", "-mcsave", "20"};
  const run_result one = run_single(poisson, "re_chain_one", args);
  ASSERT_EQ(one.status, 0) << one.err;
  const run_result r = run_parallel(poisson, "re_chain_3", 3, args);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_relative(saved_draws(r), saved_draws(one), 1e-8, "saved draws");
}

TEST(ParallelRandomEffects, OnlyTheMasterWritesFiles) { expect_slaves_write_no_files(poisson); }

TEST(ParallelRandomEffects, ASlaveThatStopsAnsweringEndsTheRun) {
  const run_result r = run_parallel(poisson, "re_hang", 3, {"-hangslave", "-mpitimeout", "2"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Error -- no answer from slave 2 within 2 seconds"), std::string::npos)
      << r.err;
}

TEST(ParallelRandomEffects, ASlaveThatDiesEndsTheRun) {
  const run_result r = run_parallel(poisson, "re_die", 3, {"-killslave", "-mpitimeout", "5"});
  EXPECT_TRUE(r.status != 0 || r.signal != 0);
}

TEST(ParallelRandomEffects, BandedFitIsThatOfOneProcess) {
  const run_result one = run_single(walk, "walk_one", {});
  ASSERT_EQ(one.status, 0) << one.err;
  const run_result r = run_parallel(walk, "walk_3", 3, {});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_relative(r.par_values("random_walk.par"), one.par_values("random_walk.par"), 1e-10,
                  "estimates");
  expect_relative(report_numbers(r, "random_walk.std"), report_numbers(one, "random_walk.std"),
                  1e-10, "report");
}

// A profile run ends with status 1 after its profiles.
TEST(ParallelRandomEffects, ProfileIsThatOfOneProcess) {
  const run_result one = run_single(bounded, "profile_one", {"-lprof"});
  ASSERT_EQ(one.status, 1) << one.err;
  const run_result r = run_parallel(bounded, "profile_2", 2, {"-lprof"});
  ASSERT_EQ(r.status, 1) << r.err;
  expect_relative(numbers_in(r.text("grand_me.plt")), numbers_in(one.text("grand_me.plt")), 1e-8,
                  "profile of the grand mean");
}

}  // namespace
