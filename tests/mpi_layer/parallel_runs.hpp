// What the parallel run tests share: a model program built twice (alone and
// with the MPI session) with its data file, run in a directory of its own on
// one process or under mpirun, and readers of the files the runs write.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace parallel_runs {

namespace fs = std::filesystem;
using program_runner::run_result;

// A model program: its name, its builds alone and with the MPI session, and
// its data file.
struct model_program {
  std::string name;
  fs::path single;
  fs::path parallel;
  fs::path data;
};

// Open MPI starts as root only when both settings say it may; leak reports of
// the MPI runtime's own allocations are not this program's.
inline void prepare_environment() {
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  }
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

// A fresh directory holding the program (as ./name) and its data file.
inline fs::path prepare_dir(const model_program& m, const std::string& dir_name,
                            const fs::path& program) {
  const fs::path dir = fs::current_path() / dir_name;
  program_runner::prepare_program_dir(dir, program, m.name);
  fs::copy_file(m.data, dir / (m.name + ".dat"));
  return dir;
}

inline run_result run_single(const model_program& m, const std::string& dir_name,
                             const std::vector<std::string>& args) {
  const fs::path dir = prepare_dir(m, dir_name, m.single);
  return program_runner::wait_for(program_runner::start_program(dir, m.name, args));
}

// mpirun with more processes than cores allowed, and none of them pinned to
// a core: runs of parallel tests would otherwise share the first cores.
inline std::vector<std::string> launcher() { return {MPIEXEC, "--oversubscribe", "--bind-to", "none"}; }

inline run_result run_parallel(const model_program& m, const std::string& dir_name, int processes,
                               const std::vector<std::string>& args) {
  prepare_environment();
  const fs::path dir = prepare_dir(m, dir_name, m.parallel);
  std::vector<std::string> words = launcher();
  words.insert(words.end(), {"-np", std::to_string(processes), "./" + m.name});
  words.insert(words.end(), args.begin(), args.end());
  return program_runner::wait_for(program_runner::start_command(dir, words));
}

// A run of the master in one directory and two slaves in another, of which
// the slaves leave nothing but the program and its data.
inline void expect_slaves_write_no_files(const model_program& m) {
  prepare_environment();
  const fs::path master_dir = prepare_dir(m, "master_files", m.parallel);
  const fs::path slave_dir = prepare_dir(m, "slave_files", m.parallel);
  std::vector<std::string> words = launcher();
  words.insert(words.end(), {"-np", "1", "-wdir", master_dir.string(),
                             (master_dir / m.name).string(), ":", "-np", "2", "-wdir",
                             slave_dir.string(), (slave_dir / m.name).string()});
  const run_result r = program_runner::wait_for(program_runner::start_command(master_dir, words));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has(m.name + ".par"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(slave_dir)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{m.name, m.name + ".dat"}));
}

// The numbers of a text, its words skipped.
inline std::vector<double> numbers_in(const std::string& text) {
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
inline std::vector<double> report_numbers(const run_result& r, const std::string& file) {
  std::istringstream in(r.text(file));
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
inline std::vector<double> hessian_rows(const run_result& r) {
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

inline void expect_relative(const std::vector<double>& got, const std::vector<double>& want,
                            double tol, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  ASSERT_FALSE(want.empty()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " element " << i;
  }
}

}  // namespace parallel_runs
