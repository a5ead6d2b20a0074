// Allocation and the registry operations of the scalar parameters. A number
// is one entry of the flat vector, of every vector of the analyses and of
// the parameter files; the bounded number's entry is the unbounded variable
// of its bound transform.
#include "parameters/param_init_number.hpp"

#include <istream>
#include <sstream>

#include "engine/exit_hooks.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/monte_carlo_transforms.hpp"
#include "parameters/registry_walk.hpp"
#include "parameters/sampling_steps.hpp"
#include "program/ad_comm.hpp"

using namespace registry_walk;
using namespace sampling_steps;

// ---- param_init_number ----

void param_init_number::allocate(int phase, const char* name) {
  // The order is name, registration, then value. The value comes last because a file that is open
  // takes precedence over initial_value.
  named_dvariable::allocate(name);
  initial_params::allocate(phase);
  // value() gives access to the stored number, so the start value is set without a derivative
  // record.
  if (!read_initial_values(*this)) value(*this) = initial_value;
}

void param_init_number::allocate(const char* name) { allocate(1, name); }

// Both assignments change the value only; the phase and the scale factor are kept.
param_init_number& param_init_number::operator=(const prevariable& x) {
  named_dvariable::operator=(x);
  return *this;
}

param_init_number& param_init_number::operator=(double x) {
  named_dvariable::operator=(x);
  return *this;
}

void param_init_number::set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  // Zero means that no scale factor is set, so the plain copy is used and no division by zero can
  // arise. The penalty is left alone because the number has no bounds.
  if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, scalefactor);
  } else {
    ::set_value(*this, x, ii);
  }
}

// A single number needs no correction, but ii must still step over its one row and column.
void param_init_number::dev_correction(const dmatrix&, const int& ii) { ++running(ii); }

void param_init_number::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  // The limits are steps from the current value, here the same wide pair in both directions.
  put_simulation_bounds(bounds, ii, -unbounded_step, unbounded_step);
}

void param_init_number::set_value_inv(const dvector& x, const int& ii) {
  // Mirrors the branches of set_value. With a scale factor of 10, a value of 2.5 is stored as 25,
  // and set_value turns 25 back into 2.5.
  if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii);
  }
}

void param_init_number::add_value(const dvector& d, const int& ii) { *this += d(running(ii)++); }

void param_init_number::add_value(const dvector&, const dvector& y, const int& ii, const double&,
                                  const dvector& scale) {
  // One index serves both vectors; advancing ii twice would pair the scale with another
  // parameter's step.
  const int i = running(ii)++;
  *this += scale(i) * y(i);
}

// Adds the entry of g to the value, as the one-vector add_value does with d. The first vector is
// not touched.
void param_init_number::get_jacobian(const dvector&, const dvector& g, const int& ii) {
  *this += g(running(ii)++);
}

// Stores the value itself, without the scale factor. restore_value_from_vector expects this form,
// so the two must change together.
void param_init_number::copy_value_to_vector(const dvector& y, const int& ii) { entry(y, ii) = value(*this); }

void param_init_number::restore_value_from_vector(const dvector& y, const int& ii) {
  // The qualified call assigns a plain number through the underlying variable, bypassing the
  // assignments of this class.
  prevariable::operator=(y(running(ii)++));
}

void param_init_number::sd_scale(const dvector& d, const dvector&, const int& ii) {
  // Derivative of the value with respect to its flat entry: 0.25 for a scale factor of 4, and 1
  // when none is set.
  entry(d, ii) = scalefactor != 0.0 ? 1.0 / scalefactor : 1.0;
}

void param_init_number::sd_vscale(const dvar_vector& d, const dvar_vector&, const int& ii) {
  d(running(ii)++) = 1.0;
}

void param_init_number::mc_scale(const dvector& d, const dvector&, const int& ii) { entry(d, ii) = 1.0; }

// The second derivative is zero because the value is linear in its flat entry.
void param_init_number::curv_scale(const dvector& d, const dvector&, const int& ii) { entry(d, ii) = 0.0; }

// Neither writes an entry nor advances ii.
void param_init_number::hess_scale(const dvector&, const dvector&, const int&) {}

void param_init_number::save_value() {
  std::ofstream* s = ad_comm::global_savefile;
  if (!s) return;
  write_label_line(*s, label());
  // The precision belongs to the shared stream and stays in force for later output until it is set
  // again.
  s->precision(12);
  *s << value(*this) << '\n';
}

void param_init_number::bsave_value() {
  if (uostream* s = ad_comm::global_bsavefile) *s << value(*this);
}

void param_init_number::save_value(const std::ofstream& s, int prec) {
  std::ofstream& out = const_cast<std::ofstream&>(s);
  out.precision(prec);
  out << value(*this) << '\n';
}

const char* param_init_number::label() { return static_cast<const char*>(name); }

void param_init_number::restore_value(const std::ifstream& s) {
  // The stream is passed as constant although reading changes it. The cast to the variable selects
  // the reader that fills the value.
  static_cast<std::istream&>(const_cast<std::ifstream&>(s)) >> static_cast<const prevariable&>(*this);
}

cifstream& operator>>(cifstream& s, const param_init_number& x) {
  s >> static_cast<const prevariable&>(x);
  return s;
}

// ---- param_init_bounded_number ----

void param_init_bounded_number::allocate(double lower, double upper, int phase, const char* name) {
  // The bounds are stored before they are checked, so they are set even when the error path below
  // returns.
  minb = lower;
  maxb = upper;
  if (minb > maxb) {
    std::ostringstream text;
    text << "Error allocating init_bounded_number \n minb = " << minb << " maxb = " << maxb << "\n";
    ad_fatal(text.str(), 1);
    // If ad_fatal comes back, the object is left without a name, a registration or a start value.
    // Bounds 2 and 1 end here, while 1 and 1 go on to the next check.
    return;
  }
  // Equal bounds would make every transform divide by zero.
  check_bounds(name, minb, maxb);
  named_dvariable::allocate(name);
  initial_params::allocate(phase);
  if (read_initial_values(*this)) return;
  // The flag shows that initial_value was really given. A value on a bound does not count as
  // inside: with bounds 0 and 4, an initial value of 3 is used, but 4 gives the midpoint 2.
  const bool inside = initial_value_flag && minb < initial_value && initial_value < maxb;
  value(*this) = inside ? initial_value : 0.5 * (minb + maxb);
}

void param_init_bounded_number::allocate(double lower, double upper, const char* name) {
  allocate(lower, upper, 1, name);
}

// Assignments store the number as given; they do not compare it with the bounds.
param_init_bounded_number& param_init_bounded_number::operator=(const prevariable& x) {
  param_init_number::operator=(x);
  return *this;
}

param_init_bounded_number& param_init_bounded_number::operator=(double x) {
  param_init_number::operator=(x);
  return *this;
}

// The penalty is handed on because the bounded transform adds to it, which the plain number has no
// need for.
void param_init_bounded_number::set_value(const dvar_vector& x, const int& ii, const dvariable& pen) {
  if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, minb, maxb, pen, scalefactor);
  } else {
    ::set_value(*this, x, ii, minb, maxb, pen);
  }
}

void param_init_bounded_number::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  // The limits are distances from the current value to the bounds. With bounds 0 and 10 and a
  // value of 3 they are -3 and 7.
  put_simulation_bounds(bounds, ii, minb - value(*this), maxb - value(*this));
}

void param_init_bounded_number::set_value_inv(const dvector& x, const int& ii) {
  if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, minb, maxb, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii, minb, maxb);
  }
}

// The step goes straight onto the value, not onto its flat entry, so the bound transform plays no
// part.
void param_init_bounded_number::add_value(const dvector& d, const int& ii) {
  param_init_number::add_value(d, ii);
}

// The soft-bounded step; the new value is assigned through the variable, so
// it is recorded only while recording is on.
void param_init_bounded_number::add_value(const dvector& jac, const dvector& y, const int& ii, const double&,
                                          const dvector& scale) {
  prevariable::operator=(bounded_random_step(jac, y, scale, ii, value(*this), minb, maxb));
}

void param_init_bounded_number::get_jacobian(const dvector& y, const dvector& g, const int& ii) {
  param_init_number::get_jacobian(y, g, ii);
}

// The copy holds the value between the bounds, not the transformed flat entry, and restoring
// expects the same.
void param_init_bounded_number::copy_value_to_vector(const dvector& y, const int& ii) {
  param_init_number::copy_value_to_vector(y, ii);
}

void param_init_bounded_number::restore_value_from_vector(const dvector& y, const int& ii) {
  param_init_number::restore_value_from_vector(y, ii);
}

void param_init_bounded_number::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  // The index is saved first because entry() advances ii, and x must be read at the position that
  // is written.
  const int i = ii;
  // The sampling phase uses another bound map, so the derivative has to come from the same map.
  double (*derivative)(double, double, double, const double&) = mc_phase ? ndfboundp_mc : ndfboundp;
  double unused_penalty = 0.0;
  if (scalefactor != 0.0) {
    // Chain rule for value = b(x / s): the slope of b is taken at x / s and divided by s once
    // more. With s = 10 and x = 5, b is differentiated at 0.5 and the result is divided by 10.
    entry(d, ii) = derivative(x(i) / scalefactor, minb, maxb, unused_penalty) / scalefactor;
  } else {
    entry(d, ii) = derivative(x(i), minb, maxb, unused_penalty);
  }
}

void param_init_bounded_number::sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) {
  // Saved once, so that x is read and d is written at the same position.
  const int i = running(ii)++;
  d(i) = dfboundp(x(i), minb, maxb);
}

// The ratio depends only on the current value: w is not read.
void param_init_bounded_number::mc_scale(const dvector& d, const dvector&, const int& ii) {
  entry(d, ii) = monte_carlo_slope_ratio(value(*this), minb, maxb);
}

void param_init_bounded_number::curv_scale(const dvector& d, const dvector& x, const int& ii) {
  const int i = ii;
  // The function needs a penalty argument; the local one is discarded, so this call adds nothing
  // to the objective.
  double unused_penalty = 0.0;
  entry(d, ii) = nd2fboundp(x(i), minb, maxb, unused_penalty);
}

void param_init_bounded_number::hess_scale(const dvector&, const dvector&, const int&) {}

const char* param_init_bounded_number::label() { return param_init_number::label(); }
