// The Laplace calculator's switches, which the framework's options set
// (minimizer_options.cpp) and resets between library calls: they live with
// the framework so that a model without random effects has them too.
#include "random_effects/laplace_approximation_calculator.hpp"

int laplace_approximation_calculator::saddlepointflag = 0;
int laplace_approximation_calculator::sparse_hessian_flag = 0;
int laplace_approximation_calculator::print_importance_sampling_weights_flag = 0;
int laplace_approximation_calculator::where_are_we_flag = 0;
dvar_vector* laplace_approximation_calculator::variance_components_vector = nullptr;
int ADqd_flag = 0;
