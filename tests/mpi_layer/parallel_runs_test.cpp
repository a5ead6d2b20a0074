// The row-split model under mpirun with 1, 3 and 5 processes against the same
// model on one process: objective and gradient at a point, the estimates and
// the standard-deviation report; and a slave that stops answering or dies
// ends the run with a non-zero status instead of a hang.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using program_runner::run_result;

// Open MPI starts as root only when both settings say it may; leak reports of
// the MPI runtime's own allocations are not this program's.
void prepare_environment() {
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  }
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

fs::path prepare_dir(const std::string& name, const fs::path& program) {
  const fs::path dir = fs::current_path() / name;
  program_runner::prepare_program_dir(dir, program, "split_rows");
  fs::copy_file(SPLIT_ROWS_DATA, dir / "split_rows.dat");
  return dir;
}

run_result run_single(const std::string& name, const std::vector<std::string>& args) {
  const fs::path dir = prepare_dir(name, SPLIT_ROWS_PROGRAM);
  return program_runner::wait_for(program_runner::start_program(dir, "split_rows", args));
}

// mpirun with more processes than cores allowed, and none of them pinned to
// a core: runs of parallel tests would otherwise share the first cores.
std::vector<std::string> launcher() { return {MPIEXEC, "--oversubscribe", "--bind-to", "none"}; }

run_result run_parallel(const std::string& name, int processes, const std::vector<std::string>& args) {
  prepare_environment();
  const fs::path dir = prepare_dir(name, SPLIT_ROWS_MPI_PROGRAM);
  std::vector<std::string> words = launcher();
  words.insert(words.end(), {"-np", std::to_string(processes), "./split_rows"});
  words.insert(words.end(), args.begin(), args.end());
  return program_runner::wait_for(program_runner::start_command(dir, words));
}

// The numbers of a text, its words skipped.
std::vector<double> numbers_in(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') v.push_back(x);
  }
  return v;
}

// The value and standard deviation columns of a .std report.
std::vector<double> report_numbers(const run_result& r) {
  std::istringstream in(r.text("split_rows.std"));
  std::string line;
  std::getline(in, line);
  std::vector<double> v;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string index, name;
    double value = 0.0, sd = 0.0;
    if (words >> index >> name >> value >> sd) {
      v.push_back(value);
      v.push_back(sd);
    }
  }
  return v;
}

// The rows of the Hessian file: an int count n, then n rows of n doubles.
std::vector<double> hessian_rows(const run_result& r) {
  const std::string bytes = r.text("quillet.hes");
  std::int32_t n = 0;
  if (bytes.size() < sizeof n) return {};
  std::memcpy(&n, bytes.data(), sizeof n);
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  if (bytes.size() < sizeof n + count * sizeof(double)) return {};
  std::vector<double> v(count);
  std::memcpy(v.data(), bytes.data() + sizeof n, count * sizeof(double));
  return v;
}

void expect_relative(const std::vector<double>& got, const std::vector<double>& want, double tol,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  ASSERT_FALSE(want.empty()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " element " << i;
  }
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

TEST(ParallelRuns, OnlyTheMasterWritesFiles) {
  prepare_environment();
  const fs::path master_dir = prepare_dir("master_files", SPLIT_ROWS_MPI_PROGRAM);
  const fs::path slave_dir = prepare_dir("slave_files", SPLIT_ROWS_MPI_PROGRAM);
  std::vector<std::string> words = launcher();
  words.insert(words.end(), {"-np", "1", "-wdir", master_dir.string(),
                             (master_dir / "split_rows").string(), ":", "-np", "2", "-wdir",
                             slave_dir.string(), (slave_dir / "split_rows").string()});
  const run_result r =
      program_runner::wait_for(program_runner::start_command(master_dir, words));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has("split_rows.par"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(slave_dir)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"split_rows", "split_rows.dat"}));
}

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
