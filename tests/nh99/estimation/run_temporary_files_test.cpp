// The temporary files of a fit seen from outside. Two runs of one program
// started at once in one directory, each with its own data and output
// directory and a recording that spills to its files on every evaluation,
// each get exactly the parameter file of the same run made alone; a fit ended
// by SIGTERM or SIGHUP while its files exist leaves none of them behind and
// ends by that signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "growfit_runner.hpp"
#include "temp_file_names.hpp"

namespace {

using namespace growfit_test;
using ::testing::MatchesRegex;

// n lengths at ages 1 to 10 on the curve linf (1 - exp(-0.48 (x - 0.13))),
// scattered by up to 3 cm with a fixed sequence, so each call gives the same
// file.
std::string growth_data(int n, double linf) {
  std::ostringstream data;
  data << n << "\n";
  unsigned state = 12345;
  for (int i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    const double scatter = 3.0 * ((state >> 8) % 1000 / 999.0 - 0.5) * 2.0;
    const int age = 1 + i % 10;
    data << age << " " << linf * (1.0 - std::exp(-0.48 * (age - 0.13))) + scatter << "\n";
  }
  return data.str();
}

// Buffers of ten gradient entries and 5000 bytes, so that both stacks spill
// to their files throughout; the data need a larger array memory block.
std::vector<std::string> spilling_run(const std::string& data, const std::string& out) {
  return {"-ind", data, "-wd", out, "-gbs", "320", "-cbs", "5000", "-ams", "4000000"};
}

// A run directory in which the spill files land too (ADTMP and ADTMP1 unset,
// as a user starts a program).
fs::path shared_run_dir(const std::string& name, const std::map<std::string, std::string>& files) {
  unsetenv("ADTMP");
  unsetenv("ADTMP1");
  const fs::path dir = fs::current_path() / name;
  prepare_run_dir(dir, files);
  return dir;
}

TEST(ConcurrentRuns, EachRunInOneDirectoryGetsTheResultOfItsRunAlone) {
  const fs::path dir = shared_run_dir(
      "concurrent", {{"a.dat", growth_data(3000, 37.0)}, {"b.dat", growth_data(3000, 45.0)}});
  const std::string names[] = {"a", "b"};
  std::string alone[2];
  for (int k = 0; k < 2; ++k) {
    fs::create_directory(dir / ("out" + names[k]));
    const run_result r = run_prepared(dir, spilling_run(names[k] + ".dat", "out" + names[k]));
    ASSERT_EQ(r.status, 0) << r.err;
    alone[k] = r.text("out" + names[k] + "/growfit.par");
  }
  ASSERT_NE(alone[0], alone[1]);

  for (int round = 0; round < 20; ++round) {
    started_run runs[2];
    for (int k = 0; k < 2; ++k) {
      fs::remove(dir / ("out" + names[k]) / "growfit.par");
      runs[k] =
          start_prepared(dir, spilling_run(names[k] + ".dat", "out" + names[k]), "", names[k]);
    }
    for (int k = 0; k < 2; ++k) {
      const run_result r = wait_for(runs[k]);
      ASSERT_EQ(r.status, 0) << "round " << round << " run " << names[k] << "\n" << r.err;
      ASSERT_EQ(r.text("out" + names[k] + "/growfit.par"), alone[k])
          << "round " << round << " run " << names[k];
    }
  }
  EXPECT_THAT(temp_files_in(dir), ::testing::IsEmpty());
}

TEST(EndedRuns, SignalFromOutsideRemovesTheFilesOfARunningFit) {
  struct Case {
    int number;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}}) {
    const fs::path dir = shared_run_dir(c.name, {{"a.dat", growth_data(3000, 37.0)}});
    run_result r;
    std::vector<std::string> seen;
    pid_t pid = -1;
    // The signal is sent as soon as the run's files are all there; a run that
    // ends before the signal reaches it is tried again.
    for (int attempt = 0; attempt < 5 && r.signal == 0; ++attempt) {
      const started_run run = start_prepared(dir, spilling_run("a.dat", "."));
      ASSERT_GT(run.pid, 0);  // kill(-1, ...) would reach every process
      pid = run.pid;
      seen.clear();
      for (int wait = 0; wait < 20000 && seen.size() < 4; ++wait) {
        seen = temp_files_in(dir);
        if (seen.size() < 4) ::usleep(100);
      }
      ::kill(run.pid, c.number);
      r = wait_for(run);
    }
    ASSERT_EQ(r.signal, c.number) << c.name << " status " << r.status << "\n" << r.err;
    EXPECT_THAT(r.err,
                ::testing::HasSubstr(std::string("Program ended by signal ") + c.name + "\n"));
    // Each name is the stem, the run's pid and its random part.
    const std::string suffix = "\\." + std::to_string(pid) + "-[0-9a-f]{8}\\.tmp";
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                          MatchesRegex("gradfil1" + suffix), MatchesRegex("gradfil2" + suffix),
                          MatchesRegex("varssave" + suffix), MatchesRegex("cmpdiff" + suffix)));
    EXPECT_THAT(temp_files_in(dir), ::testing::IsEmpty()) << c.name;
  }
}

}  // namespace
