// The poisson_intercepts random-effects model (tests/randeff/models) as a
// parallel program: the model itself is unchanged, since the Laplace
// calculator splits its separable calls over the processes; the program only
// makes the MPI session. For the tests: -killslave makes the last slave die,
// and -hangslave makes it stop answering, at its thirteenth pass over the
// separable calls; -slaveshift adds 1 to every call a slave computes in the
// Laplace passes, so the objective shows how many calls the slaves took;
// -twophases holds log_tau at its start in a first phase.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <mpi_session.hpp>

#include "poisson_intercepts_model.hpp"

void ad_boundf(int status) { std::exit(status); }

class parallel_test_model : public model_parameters {
 public:
  parallel_test_model(int arrmblsize, int argc, char** argv)
      : model_parameters(arrmblsize, argc, argv) {
    if (has_option("-twophases")) {
      log_tau.set_phase_start(2);
      initial_params::max_number_phases = 2;
    }
  }

  void user_function() override {
    if (++passes > 12 && parallel_rank() > 0 && parallel_rank() == number_of_slaves()) {
      if (has_option("-hangslave")) std::this_thread::sleep_for(std::chrono::seconds(120));
      if (has_option("-killslave")) std::_Exit(3);
    }
    const double shift = parallel_rank() > 0 && has_option("-slaveshift") ? 1.0 : 0.0;
    second_order_calls calls;
    for (int i = 1; i <= ngroups; ++i) {
      calls.add([this, i, shift](const auto& b0_, const auto& b1_, const auto& lt, const auto& ui) {
        return group_nll(i, b0_, b1_, lt, ui) + shift;
      }, b0, b1, log_tau, element(u, i));
    }
  }

 private:
  bool has_option(const char* option) const { return option_match(argc, argv, option) > -1; }

  int passes = 0;
};

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
  mpi_session parallel(argc, argv);
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  parallel_test_model mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.computations(argc, argv);
  return 0;
}
