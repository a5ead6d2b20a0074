// The bounded_intercepts model program (the model is in the header), also
// built with the parallel layer.
#include <cstdlib>

#ifdef BOUNDED_INTERCEPTS_MPI
#include <mpi_session.hpp>
#endif

#include "bounded_intercepts_model.hpp"

void ad_boundf(int status) { std::exit(status); }

int main(int argc, char** argv) {
  ad_set_new_handler();
  ad_exit = ad_boundf;
#ifdef BOUNDED_INTERCEPTS_MPI
  mpi_session parallel(argc, argv);
#endif
  gradient_structure::set_NO_DERIVATIVES();
  gradient_structure::set_YES_SAVE_VARIABLES_VALUES();
  if (arrmblsize == 0) arrmblsize = 150000;
  model_parameters mp(arrmblsize, argc, argv);
  mp.iprint = 10;
  mp.computations(argc, argv);
  return 0;
}
