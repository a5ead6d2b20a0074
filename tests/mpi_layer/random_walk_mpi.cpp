// The random_walk state-space model (tests/randeff/models) as a parallel
// program: its random effects' Hessian is banded, so the master computes the
// Laplace approximation alone and the slaves follow its commands.
#include <cstdlib>

#include <mpi_session.hpp>

#include "random_walk_model.hpp"

void ad_boundf(int status) { std::exit(status); }

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
  mpi_session parallel(argc, argv);
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  model_parameters mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.computations(argc, argv);
  return 0;
}
