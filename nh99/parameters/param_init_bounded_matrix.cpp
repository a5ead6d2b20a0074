// Allocation, flat-vector transfers, scale vectors, simulation bounds and
// random steps of the bounded matrix parameter. The other registry
// operations are the matrix parameter's: the elements take the same places
// in the same order.
#include "parameters/param_init_bounded_matrix.hpp"

#include "containers/ad_integer.hpp"
#include "containers/index_type.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/registry_walk.hpp"
#include "parameters/sampling_steps.hpp"

using namespace registry_walk;
using namespace sampling_steps;

namespace {

// The shape pointer is the test for storage: a matrix that got no rows has none, and the methods
// below then leave ii and their vectors alone.
bool is_allocated(const dvar_matrix& m) { return m.get_shape() != nullptr; }

}  // namespace

void param_init_bounded_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double fmin, double fmax,
                                         int phase, const char* name) {
  // The bounds are stored first because register_and_start, the last step, compares initial_value
  // with them and takes the midpoint from them.
  minb = fmin;
  maxb = fmax;
  // Equal or reversed bounds would make every transform of the elements
  // divide by zero or run backwards.
  check_bounds(name, minb, maxb);
  named_dvar_matrix::allocate(rmin, rmax, cmin, cmax, name);
  register_and_start(phase);
}

void param_init_bounded_matrix::allocate(int rmin, int rmax, int cmin, int cmax, double fmin, double fmax,
                                         const char* name) {
  allocate(rmin, rmax, cmin, cmax, fmin, fmax, 1, name);
}

void param_init_bounded_matrix::allocate(const ad_integer& rmin, const ad_integer& rmax,
                                         const index_type& cmin, const index_type& cmax, double fmin,
                                         double fmax, int phase, const char* name) {
  minb = fmin;
  maxb = fmax;
  check_bounds(name, minb, maxb);
  dvar_matrix::allocate(rmin, rmax, cmin, cmax);
  // Ragged bounds go to the plain matrix's allocate, which takes no name, so the name is set by
  // its own call before registration.
  model_name_tag::allocate(name);
  register_and_start(phase);
}

void param_init_bounded_matrix::allocate(const ad_integer& rmin, const ad_integer& rmax,
                                         const index_type& cmin, const index_type& cmax, double fmin,
                                         double fmax, const char* name) {
  allocate(rmin, rmax, cmin, cmax, fmin, fmax, 1, name);
}

void param_init_bounded_matrix::register_and_start(int phase) {
  // Tested before rowmin() is asked of a matrix without storage.
  if (!is_allocated(*this)) {
    initial_params::allocate(-1);
    return;
  }
  initial_params::allocate(phase);
  bool start_value_known = false;
  for (int i = rowmin(); i <= rowmax(); ++i) {
    const dvar_vector& row = (*this)(i);
    if (!row) continue;
    if (read_initial_values(row)) continue;
    // Decided once, at the first row that no file supplied, so a run that reads every row leaves
    // initial_value as it was.
    if (!start_value_known) {
      // Both comparisons are strict, and a NaN fails them. With bounds 0 and 10, an initial_value
      // of 4 is kept, while 10 or 12 gives way to 0.5 * (0 + 10) = 5.
      if (!(initial_value_flag && minb < initial_value && initial_value < maxb)) {
        initial_value = 0.5 * (minb + maxb);
      }
      start_value_known = true;
    }
    for (int j = row.indexmin(); j <= row.indexmax(); ++j) row.elem_value(j) = initial_value;
  }
}

void param_init_bounded_matrix::set_value(const dvar_vector& x, const int& ii, const dvariable& pen) {
  if (!is_allocated(*this)) return;
  // A scale factor of 0 means unscaled, not a multiplication by zero. set_value_inv has to make
  // the same choice, or a value sent to the flat vector would not come back unchanged.
  if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, minb, maxb, pen, scalefactor);
  } else {
    ::set_value(*this, x, ii, minb, maxb, pen);
  }
}

void param_init_bounded_matrix::set_value_inv(const dvector& x, const int& ii) {
  if (!is_allocated(*this)) return;
  if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, minb, maxb, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii, minb, maxb);
  }
}

void param_init_bounded_matrix::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) {
    // Offsets from the current value, not the bounds themselves: with bounds -1 and 3 and a value
    // of 0.5 the entries are -1.5 and 2.5.
    put_simulation_bounds(bounds, ii, minb - row.elem_value(j), maxb - row.elem_value(j));
  });
}

void param_init_bounded_matrix::add_value(const dvector& jac, const dvector& y, const int& ii, const double&,
                                          const dvector& scale) {
  for_each_matrix_element(*this, [&](const dvar_vector& row, int j) {
    row(j) = bounded_random_step(jac, y, scale, ii, row.elem_value(j), minb, maxb);
  });
}

// The matrix has no arctangent transfer, so the sine map's slope holds in
// every phase.
void param_init_bounded_matrix::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  double unused_penalty = 0.0;
  const double s = scalefactor;
  for_each_matrix_element(*this, [&](const dvar_vector&, int) {
    // Copied first because entry moves ii on while it picks the place in d; x has to be read at
    // that same place.
    const int i = ii;
    // Chain rule for f(x / s): the slope at x / s is divided by s. With s = 2 and x(i) = 0.6 it is
    // the slope at 0.3, halved.
    entry(d, ii) = s != 0.0 ? ndfboundp(x(i) / s, minb, maxb, unused_penalty) / s
                            : ndfboundp(x(i), minb, maxb, unused_penalty);
  });
}

void param_init_bounded_matrix::sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector&, int) {
    // One index serves both vectors: the old value of ii is used, and ii then stands at the next
    // element.
    const int i = running(ii)++;
    d(i) = dfboundp(x(i), minb, maxb);
  });
}

void param_init_bounded_matrix::mc_scale(const dvector& d, const dvector& w, const int& ii) {
  for_each_matrix_element(*this, [&](const dvar_vector&, int) {
    const int i = ii;
    entry(d, ii) = monte_carlo_slope_ratio_at_flat(w(i), minb, maxb);
  });
}

void param_init_bounded_matrix::curv_scale(const dvector& d, const dvector& x, const int& ii) {
  double unused_penalty = 0.0;
  for_each_matrix_element(*this, [&](const dvar_vector&, int) {
    const int i = ii;
    entry(d, ii) = nd2fboundp(x(i), minb, maxb, unused_penalty);
  });
}
