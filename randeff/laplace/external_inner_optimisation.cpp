// The mode of the random effects found by an external model program
// (-lapqd): the parameters' current values go to "velmorad.ppp" as its
// initial values, the program ./velmorad runs on them and leaves the random
// effects in "uval.dat" (num_random_effects raw doubles). The program is
// started directly, with its fixed arguments and without a shell, from the
// working directory; an old "uval.dat" is removed first, so that only what
// this run wrote is read; a run that fails or leaves a missing or short file
// ends the fit with a message.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/exit_hooks.hpp"
#include "estimation/function_minimizer.hpp"
#include "parameters/initial_params.hpp"
#include "program/ad_comm.hpp"
#include "program/result_file.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"

namespace {

constexpr const char* program_path = "./velmorad";
constexpr const char* initial_values_file = "velmorad.ppp";
constexpr const char* random_effects_file = "uval.dat";

// The parameters' values in the text form of a parameter file.
bool write_initial_values() {
  result_file<std::ofstream> out(initial_values_file, result_write::replace, write_failure::report);
  if (!out.is_open()) return false;
  std::ofstream* saved = ad_comm::global_savefile;
  ad_comm::global_savefile = &out;
  for (int i = 0; i < initial_params::num_initial_params; ++i) initial_params::varsptr[i]->save_value();
  ad_comm::global_savefile = saved;
  return out.commit();
}

// Runs the program with its fixed arguments; its exit status, or -1 when it
// could not be started or did not exit normally.
int run_program() {
  char* const args[] = {const_cast<char*>(program_path), const_cast<char*>("-nox"),
                        const_cast<char*>("-nohess"),     const_cast<char*>("-crit"),
                        const_cast<char*>("1.e-10"),      const_cast<char*>("-ainp"),
                        const_cast<char*>(initial_values_file), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program_path, nullptr, nullptr, args, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

dvector laplace_approximation_calculator::get_uhat_quasi_newton_qd(const dvector&,
                                                                   function_minimizer*) {
  inner_fmm.iter = 0;
  inner_fmm.ifn = 0;
  inner_fmm.ireturn = 0;
  inner_fmm.crit = 1e-9;
  dvector u(1, num_random_effects);
  u.initialize();

  if (!write_initial_values()) {
    ad_fatal(std::string("Error writing the initial values file ") + initial_values_file + "\n", 1);
    return u;
  }
  std::remove(random_effects_file);
  const int status = run_program();
  if (status != 0) {
    ad_fatal(std::string("The inner optimisation program ") + program_path +
                 (status < 0 ? " could not be run\n" : " failed with exit status " + std::to_string(status) + "\n"),
             1);
    return u;
  }
  std::ifstream in(random_effects_file, std::ios::binary);
  for (int i = 1; i <= num_random_effects && in; ++i) {
    in.read(reinterpret_cast<char*>(&u(i)), sizeof(double));
  }
  if (!in) {
    ad_fatal(std::string("Missing or short file ") + random_effects_file + " from " + program_path + "\n", 1);
  }
  return u;
}
