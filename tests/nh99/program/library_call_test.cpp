// A model called as a library routine: the exit and print hooks each option
// sets, the reset that lets a second model register and fit as if alone, and
// the example host fitting two data sets in one process against separate
// runs of each, file for file.
#include "program_fixture.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "analysis/reports/covariance_registration.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

using namespace program_test;

// Checks the state that lets one process fit several models in turn. The hook test presets ad_exit
// and ad_printf, calls do_dll_housekeeping and reads them back. The reset test builds a model,
// sets static flags, lists and file pointers by hand without running a fit, calls
// ad_make_code_reentrant once and then registers a second model. The last test works from outside:
// run_host starts the example host in a child process, and the files of joint runs are compared
// with those of separate ones.
int quiet_printf(const char*, ...) { return 0; }

}  // namespace

TEST(DllHousekeeping, EachOptionSetsItsHooks) {
  struct row {
    std::vector<std::string> options;
    ad_printf_function print_before;
    ad_exit_function exit_after;
    ad_printf_function print_after;
  };
  const ad_exit_function process_exit = std::exit;
  // -sp leaves ad_printf alone, which takes two rows to show: null stays null and quiet_printf
  // stays itself. -spexit replaces quiet_printf by std::printf, and -nox fills a null hook with
  // it. Both -sp and -spexit choose spdll_exit; the other rows get std::exit.
  const row rows[] = {
      {{"-sp"}, nullptr, spdll_exit, nullptr},
      {{"-sp"}, quiet_printf, spdll_exit, quiet_printf},
      {{"-spexit"}, quiet_printf, spdll_exit, std::printf},
      {{"-nox"}, nullptr, process_exit, std::printf},
      {{}, quiet_printf, process_exit, quiet_printf},
  };
  for (const row& r : rows) {
    std::vector<std::string> words = {"m.exe"};
    words.insert(words.end(), r.options.begin(), r.options.end());
    argument_vector av(words);
    // Cleared for each row, so a hook left by the row before cannot satisfy the check.
    ad_exit = nullptr;
    ad_printf = r.print_before;
    do_dll_housekeeping(av.argc(), av.argv());
    EXPECT_EQ(ad_exit, r.exit_after) << words.size();
    EXPECT_EQ(ad_printf, r.print_after) << words.size();
  }
}

namespace {

// A model that leaves a little of everything behind: parameters over two
// phases, a reported quantity and a profiled one.
class first_model : public function_minimizer {
 public:
  param_init_number a;
  param_init_bounded_number b;
  param_stddev_number reported;
  param_likeprof_number profiled;
  objective_function_value f;

  // The allocate calls leave their traces in static state, which is what the reset has to undo. a
  // belongs to phase 1 and b, bounded to 0..1, to phase 2, so there is also a phase count to bring
  // back to 1.
  first_model() : function_minimizer(0) {
    a.allocate(1, "a");
    b.allocate(0.0, 1.0, 2, "b");
    reported.allocate("reported");
    profiled.allocate("profiled");
    f.allocate("f");
  }
  void userfunction() override { f = square(a - 1.0) + square(b - 0.5); }
};

class second_model : public function_minimizer {
 public:
  param_init_vector v;
  objective_function_value f;

  second_model() : function_minimizer(0) {
    v.allocate(1, 2, "v");
    f.allocate("f");
  }
  void userfunction() override { f = norm2(v); }
};

using ReentrantCode = with_empty_registries;

}  // namespace

TEST_F(ReentrantCode, ForgetsWhatAFitLeavesBehind) {
  // The three files have to exist before the streams below open them for reading.
  write_file("model.dat", "1\n");
  write_file("model.pin", "1\n");
  write_file("model.bin", "");
  argument_vector av({"model"});
  ad_comm::argc = av.argc();
  ad_comm::argv = av.argv();
  // Lives on the stack: the reset may drop the pointer to it but must not delete it.
  dmatrix covariance(1, 2, 1, 2);
  {
    // The model dies at the end of this block, before the reset runs, so the reset must not reach
    // into the objects that were registered.
    first_model m;
    initial_params::current_phase = 2;
    initial_params::restart_phase = 2;
    initial_params::sd_phase = 1;
    initial_params::mc_phase = 1;
    initial_params::mceval_phase = 1;
    m.set_runtime_crit("1e-3,1e-6");
    m.set_runtime_maxfn("10,20");
    objective_function_value::gmax = 3.0;
    GAUSS_varcovariance_matrix = &covariance;
    function_minimizer::negative_eigenvalue_flag = 1;
    function_minimizer::test_trust_flag = 1;
    function_minimizer::random_effects_flag = 1;
    gradient_structure::Hybrid_bounded_flag = 1;
    laplace_approximation_calculator::saddlepointflag = 2;
    laplace_approximation_calculator::sparse_hessian_flag = 1;
    laplace_approximation_calculator::print_importance_sampling_weights_flag = 1;
    ADqd_flag = 1;
    ad_comm::bandwidth = 3;
    ad_comm::global_datafile = new cifstream("model.dat", static_cast<int>(std::ios::in), '#');
    ad_comm::global_parfile = new cifstream("model.pin", static_cast<int>(std::ios::in), '#');
    ad_comm::global_bparfile = new uistream("model.bin");
    ad_comm::global_savefile = new std::ofstream("model.par");
    ad_comm::global_bsavefile = new uostream("model.bar");
    // These counts hold because the fixture emptied the registries first. reported and profiled
    // both count as stddev parameters, which makes 2; only profiled is a likeprof parameter.
    ASSERT_EQ(initial_params::num_initial_params, 2);
    ASSERT_EQ(stddev_params::num_stddev_params, 2);
    ASSERT_EQ(likeprof_params::num_likeprof_params, 1);
  }
  ad_make_code_reentrant();

  // Phases start at 1, so those two rows subtract 1 and one loop can test all rows against 0.
  const std::pair<const char*, long> counters[] = {
      {"num_initial_params", initial_params::num_initial_params},
      {"registry entries", initial_params::varsptr.size()},
      {"mc_phase", initial_params::mc_phase},
      {"mceval_phase", initial_params::mceval_phase},
      {"sd_phase", initial_params::sd_phase},
      {"restart_phase", initial_params::restart_phase},
      {"current_phase - 1", initial_params::current_phase - 1},
      {"max_number_phases - 1", initial_params::max_number_phases - 1},
      {"num_stddev_params", stddev_params::num_stddev_params},
      {"num_stddev_number_params", stddev_params::num_stddev_number_params},
      {"num_likeprof_params", likeprof_params::num_likeprof_params},
      {"crit list", function_minimizer::convergence_criteria.allocated()},
      {"maxfn list", function_minimizer::maximum_function_evaluations.allocated()},
      {"negative_eigenvalue_flag", function_minimizer::negative_eigenvalue_flag},
      {"test_trust_flag", function_minimizer::test_trust_flag},
      {"random_effects_flag", function_minimizer::random_effects_flag},
      {"Hybrid_bounded_flag", gradient_structure::Hybrid_bounded_flag},
      {"saddlepointflag", laplace_approximation_calculator::saddlepointflag},
      {"sparse_hessian_flag", laplace_approximation_calculator::sparse_hessian_flag},
      {"importance weights flag", laplace_approximation_calculator::print_importance_sampling_weights_flag},
      {"ADqd_flag", ADqd_flag},
      {"bandwidth", ad_comm::bandwidth},
      {"argc", ad_comm::argc},
  };
  for (const auto& [name, v] : counters) EXPECT_EQ(v, 0) << name;
  const std::pair<const char*, const void*> pointers[] = {
      {"pobjfun", objective_function_value::pobjfun},
      {"covariance matrix", GAUSS_varcovariance_matrix},
      {"argv", ad_comm::argv},
      {"data file", ad_comm::global_datafile},
      {"text initial-value file", ad_comm::global_parfile},
      {"binary initial-value file", ad_comm::global_bparfile},
      {"text parameter file", ad_comm::global_savefile},
      {"binary parameter file", ad_comm::global_bsavefile},
  };
  for (const auto& [name, p] : pointers) EXPECT_EQ(p, nullptr) << name;
  EXPECT_EQ(objective_function_value::gmax, 0.0);

  // The next model takes the flat vector from position 1 again.
  second_model next;
  next.v.elem_value(1) = 0.25;
  next.v.elem_value(2) = -4.0;
  // The vector is one registered object with two elements: the object count is 1, while nvarcalc
  // gives 2. An entry left from first_model would take index 0 of varsptr and push the new values
  // along x.
  EXPECT_EQ(initial_params::num_initial_params, 1);
  EXPECT_EQ(initial_params::varsptr[0], static_cast<initial_params*>(&next.v));
  EXPECT_EQ(initial_params::nvarcalc(), 2);
  dvector x(1, 2);
  initial_params::xinit(x);
  EXPECT_EQ(x(1), 0.25);
  EXPECT_EQ(x(2), -4.0);
  EXPECT_EQ(objective_function_value::pobjfun, &next.f);
}

namespace {

// The example host run as ./embedded_fit args in a fresh directory dir that
// holds both data sets; returns its exit status.
int run_host(const fs::path& dir, std::vector<std::string> args) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* set : {"set1.dat", "set2.dat"}) {
    fs::copy_file(fs::path(EMBEDDED_FIT_DATA_DIR) / set, dir / set);
  }
  // The link lets the relative name in argv[0] work after chdir. A link's target is looked up from
  // the link's own directory, so EMBEDDED_FIT_PROGRAM has to be an absolute path.
  fs::create_symlink(EMBEDDED_FIT_PROGRAM, dir / "embedded_fit");
  args.insert(args.begin(), "./embedded_fit");
  // The pointers lead into the strings of args, so args must not change from here on; execv needs
  // the closing null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit rather than exit: the child holds copies of the parent's output buffers and exit
    // handlers, which must not run twice.
    if (out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    execv("./embedded_fit", argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A host ended by a signal has no exit status; -1 keeps it from passing for 0.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

using EmbeddedFit = in_fresh_directory;

}  // namespace

// Whichever set comes first, each set's estimates, phase files and reports
// are those of a run that fits it alone. The first set's options (a
// per-phase criterion list, no Hessian) and phases would change the second
// set's fit if anything of them stayed behind.
TEST_F(EmbeddedFit, TwoDataSetsInOneProcessMatchSeparateRuns) {
  const std::string set1_options = "";
  // With set 2 fitted first, the -nohess option and the two criteria would show in set 1's files
  // if they were carried over.
  const std::string set2_options = "-nohess  -crit 1e-3,1e-7";
  ASSERT_EQ(run_host("alone1", {"set1", set1_options}), 0);
  ASSERT_EQ(run_host("alone2", {"set2", set2_options}), 0);
  const std::vector<std::string> set1_files = {"set1.par", "set1.bar", "set1.p01", "set1.b01",
                                               "set1.std", "set1.cor", "set1.eva"};
  const std::vector<std::string> set2_files = {"set2.par", "set2.bar", "set2.p01", "set2.b01"};
  struct order {
    const char* dir;
    std::vector<std::string> args;
  };
  const order orders[] = {
      {"set1_then_set2", {"set1", set1_options, "set2", set2_options}},
      {"set2_then_set1", {"set2", set2_options, "set1", set1_options}},
  };
  for (const order& o : orders) {
    SCOPED_TRACE(o.dir);
    ASSERT_EQ(run_host(o.dir, o.args), 0) << read_file(fs::path(o.dir) / "output.txt");
    for (const std::string& f : set1_files) {
      // Needed because read_file returns an empty string for a file it cannot open, so two missing
      // files would compare equal.
      ASSERT_TRUE(fs::exists(fs::path("alone1") / f)) << f;
      EXPECT_EQ(read_file(fs::path(o.dir) / f), read_file(fs::path("alone1") / f)) << f;
    }
    for (const std::string& f : set2_files) {
      ASSERT_TRUE(fs::exists(fs::path("alone2") / f)) << f;
      EXPECT_EQ(read_file(fs::path(o.dir) / f), read_file(fs::path("alone2") / f)) << f;
    }
    // In set1_then_set2 the first fit has already written set1.std, so this shows that -nohess
    // still takes effect for the second.
    EXPECT_FALSE(fs::exists(fs::path(o.dir) / "set2.std"));
  }
}
