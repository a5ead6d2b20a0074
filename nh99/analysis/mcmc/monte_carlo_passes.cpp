// The registry's passes of the Monte Carlo and MCMC routines: the scale from
// the sine map to the arctangent map, random steps added to all active values
// at once, their Jacobians, and the bounds that keep a proposal step inside
// every bounded parameter. Each walks the objects active in the current
// phase in registration order, so position k is the flat vector's entry k.
#include "parameters/initial_params.hpp"

namespace {

// f(p, ii) for each object active in the current phase, ii running from 1;
// returns the count taken.
template <class F>
int over_active_objects(F f) {
  int ii = 1;
  for (int i = 0; i < initial_params::num_initial_params; ++i) {
    initial_params* p = initial_params::varsptr[i];
    if (p->active_in_current_phase()) f(p, ii);
  }
  return ii - 1;
}

}  // namespace

int initial_params::montecarlo_scale(const dvector& v, const dvector& w) {
  return over_active_objects([&](initial_params* p, int& ii) { p->mc_scale(v, w, ii); });
}

void initial_params::add_random_vector(const dvector& d) {
  over_active_objects([&](initial_params* p, int& ii) { p->add_value(d, ii); });
}

void initial_params::add_random_vector(const dvector& y, const dvector& u, const double& step,
                                       const dvector& w) {
  over_active_objects([&](initial_params* p, int& ii) { p->add_value(y, u, ii, step, w); });
}

void initial_params::get_jacobian_value(const dvector& y, const dvector& jac) {
  over_active_objects([&](initial_params* p, int& ii) { p->get_jacobian(y, jac, ii); });
}

void initial_params::set_all_simulation_bounds(const dmatrix& bounds) {
  over_active_objects([&](initial_params* p, int& ii) { p->set_simulation_bounds(bounds, ii); });
}
