// The master's evaluations: the evaluation step itself sends the point to the
// slaves and adds their parts (estimation/model_evaluation.cpp), so these are
// the step with and without derivatives.
#include "engine/gradient_structure.hpp"
#include "estimation/function_minimizer.hpp"
#include "estimation/model_evaluation.hpp"

void function_minimizer::pvm_master_function_evaluation(double& f, independent_variables& x,
                                                        const dvector& g_out, int) {
  dvector& g = const_cast<dvector&>(g_out);
  f = objective_and_gradient(*this, x, g);
}

void function_minimizer::pvm_master_function_evaluation_no_derivatives(double& f,
                                                                       independent_variables& x,
                                                                       int) {
  gradient_structure::set_NO_DERIVATIVES();
  f = objective_value(*this, x);
}
