// Where the random-effects library registers itself with the framework: the
// table of the entry points the framework calls at run time, installed as
// soon as a model declares random effects (every random-effects parameter is
// a random_effects_parameter) and whenever a Laplace calculator is made.
#include "containers/dvector.hpp"
#include "estimation/function_minimizer.hpp"
#include "model/random_effects_vector.hpp"
#include "random_effects/laplace_approximation_calculator.hpp"
#include "random_effects/random_effects_entry_points.hpp"

namespace {

const random_effects_entry_points library_entries = {
    [](function_minimizer& model, int nfixed) { model.build_laplace_calculator(nfixed); },
    [](laplace_approximation_calculator& calc, const dvector& x, const double& f,
       function_minimizer& model) { return calc(x, f, &model); },
    [](laplace_approximation_calculator* calc) { delete calc; },
    [](laplace_approximation_calculator& calc) { calc.build_up_nested_shape(); },
    [](function_minimizer& model) { model.hess_routine_random_effects(); },
    [](function_minimizer& model) { model.function_evaluation_block_pvm_slave_random_effects(); },
    [](function_minimizer& model, int i, double sigma, double new_value, const double& fprof,
       int underflow_flag, double global_min, const double& penalties, const double& final_weight) {
      model.prof_minimize_re(i, sigma, new_value, fprof, underflow_flag, global_min, penalties,
                             final_weight);
    },
    [](function_minimizer& model, int nvar, int unused, independent_variables& x,
       const dvector& g, const double& f) { model.trust_region_update(nvar, unused, x, g, f); },
};

}  // namespace

const random_effects_entry_points& random_effects_library_entries() { return library_entries; }

random_effects_parameter::random_effects_parameter() {
  install_random_effects_entries(library_entries);
}
