// The model program's answer to signals: every handled signal removes the
// run's temporary files and names itself on standard error; the four the
// program has always answered with status 1 still do, every other one ends
// the process by the signal itself, so the run never looks successful.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/temp_file.hpp"
#include "program_fixture.hpp"

namespace {

using namespace program_test;

using SignalHandlersDeathTest = in_fresh_directory;

TEST_F(SignalHandlersDeathTest, EachSignalRemovesTheFilesAndEndsTheRunVisibly) {
  struct Case {
    int number;
    const char* name;
    bool status_one;
  };
  const Case cases[] = {
      {SIGFPE, "SIGFPE", true},     {SIGSEGV, "SIGSEGV", true},  {SIGILL, "SIGILL", true},
      {SIGINT, "SIGINT", true},     {SIGTERM, "SIGTERM", false}, {SIGHUP, "SIGHUP", false},
      {SIGQUIT, "SIGQUIT", false},  {SIGABRT, "SIGABRT", false}, {SIGBUS, "SIGBUS", false},
      {SIGPIPE, "SIGPIPE", false},  {SIGXCPU, "SIGXCPU", false}, {SIGXFSZ, "SIGXFSZ", false},
      {SIGUSR1, "SIGUSR1", false},  {SIGUSR2, "SIGUSR2", false}, {SIGALRM, "SIGALRM", false},
      {SIGVTALRM, "SIGVTALRM", false},
  };
  fs::create_directory("spill");
  for (const Case& c : cases) {
    auto run_then_signal = [&c] {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      setenv("ADTMP1", "spill", 1);
      ad_comm::set_signal_handlers();
      if (create_temp_file(temp_file_name("ADTMP1", "gradfil2")) < 0) std::exit(99);
      if (c.number == SIGABRT) std::abort();
      std::raise(c.number);
    };
    const std::string message = std::string("Program ended by signal ") + c.name + "\n";
    if (c.status_one) {
      EXPECT_EXIT(run_then_signal(), ::testing::ExitedWithCode(1), message) << c.name;
    } else {
      EXPECT_EXIT(run_then_signal(), ::testing::KilledBySignal(c.number), message) << c.name;
    }
    EXPECT_TRUE(fs::is_empty("spill")) << c.name;
  }
}

}  // namespace
