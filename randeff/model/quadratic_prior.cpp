// The class-wide state of the quadratic priors.
#include "model/quadratic_prior.hpp"

quadratic_prior* quadratic_prior::ptr[max_num_quadratic_prior];
int quadratic_prior::num_quadratic_prior = 0;
int quadratic_prior::in_qp_calculations = 0;
