// Allocation and the registry operations of the vector parameters. Each
// element is one entry of the flat vector, of every vector of the analyses
// and of the parameter files, from the lowest index up; an empty vector
// takes and writes nothing.
#include "parameters/param_init_vector.hpp"

#include <cmath>
#include <iostream>

#include "engine/exit_hooks.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "io/text_variable_array_io.hpp"
#include "parameters/bound_transforms.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/monte_carlo_transforms.hpp"
#include "parameters/registry_walk.hpp"
#include "parameters/sampling_steps.hpp"
#include "parameters/shared_parameters.hpp"
#include "parameters/shareinfo.hpp"
#include "program/ad_comm.hpp"

using namespace registry_walk;
using namespace sampling_steps;

namespace {

// The ! operator of the vector is true when it has no storage.
bool is_empty(const dvar_vector& v) { return !v; }

// The loops that need no element index count with this, so an empty vector gives zero passes.
int element_count(const dvar_vector& v) { return is_empty(v) ? 0 : v.size(); }

// Expects a vector with storage; both allocate methods return earlier for an empty one. The
// numbers are stored without recording.
void set_values(const dvar_vector& v, double x) {
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem_value(i) = x;
}

// The operations that treat every element alike, for both vector classes.

void put_unbounded_simulation_bounds(const dvar_vector& v, const dmatrix& bounds, const int& ii) {
  for (int k = 0; k < element_count(v); ++k)
    put_simulation_bounds(bounds, ii, -unbounded_step, unbounded_step);
}

// Adds d(ii) to each value without recording.
void add_to_values(const dvar_vector& v, const dvector& d, const int& ii) {
  // The index range is asked for only after this test, so an empty vector leaves ii unchanged.
  if (is_empty(v)) return;
  // The element index and the flat position run separately. Elements 0 to 2 with ii at 5 take
  // d(5), d(6) and d(7), and ii ends at 8.
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v.elem_value(i) += d(running(ii)++);
}

// Writes the values in their own units. No bound transform or scale factor is applied, so
// restore_values can put them back directly.
void copy_values(const dvar_vector& v, const dvector& y, const int& ii) {
  if (is_empty(v)) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) entry(y, ii) = v.elem_value(i);
}

// Each element takes y(ii) by the recorded assignment of a number.
void restore_values(const dvar_vector& v, const dvector& y, const int& ii) {
  if (is_empty(v)) return;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) v(i) = y(running(ii)++);
}

// Gives the same number to the whole block of a vector. It serves the derivatives of the unbounded
// map, which do not depend on the element.
void fill_entries(const dvar_vector& v, const dvector& d, const int& ii, double x) {
  for (int k = 0; k < element_count(v); ++k) entry(d, ii) = x;
}

// Counterpart of fill_entries for a vector of variables, with the constant slope 1.
void fill_variable_entries(const dvar_vector& v, const dvar_vector& d, const int& ii) {
  for (int k = 0; k < element_count(v); ++k) d(running(ii)++) = 1.0;
}

// The text parameter file: "# name:", then the elements each after a blank.
void save_vector(const dvar_vector& v, const char* name) {
  std::ofstream* s = ad_comm::global_savefile;
  // Leaving before the label keeps the file free of a heading that has no values below it.
  if (!s || is_empty(v)) return;
  write_label_line(*s, name);
  *s << v << '\n';
}

void bsave_vector(const dvar_vector& v) {
  uostream* s = ad_comm::global_bsavefile;
  // An empty vector adds nothing to the binary file, just as allocate reads nothing for it, which
  // keeps the following objects aligned.
  if (!s || is_empty(v)) return;
  static_cast<const uostream&>(*s) << v;
}

void save_vector(const dvar_vector& v, const std::ofstream& s, int prec) {
  // Writing needs a modifiable stream, although the interface passes a constant one.
  std::ofstream& out = const_cast<std::ofstream&>(s);
  // The width applies to the next formatted output only, while the precision remains set on the
  // stream.
  out.width(prec + 6);
  out.precision(prec);
  out << v << '\n';
}

void restore_vector(const dvar_vector& v, const std::ifstream& s) {
  static_cast<std::istream&>(const_cast<std::ifstream&>(s)) >> v;
}

}  // namespace

// ---- param_init_vector ----

void param_init_vector::allocate(int lb, int ub, int phase, const char* name) {
  named_dvar_vector::allocate(lb, ub, name);
  // Storage exists only after the named allocation. An empty vector returns before the read, so it
  // does not consume values meant for the next object.
  if (is_empty(*this)) {
    initial_params::allocate(-1);
    return;
  }
  initial_params::allocate(phase);
  // initial_value is the fallback when no file supplied the elements.
  if (!read_initial_values(*this)) set_values(*this, initial_value);
}

void param_init_vector::allocate(int lb, int ub, const char* name) { allocate(lb, ub, 1, name); }

// The four assignments change elements only, leaving phase, scale factor and sharing record alone.
// They are repeated here because an operator= declared in this class hides the inherited ones.
param_init_vector& param_init_vector::operator=(double x) {
  dvar_vector::operator=(x);
  return *this;
}

param_init_vector& param_init_vector::operator=(const prevariable& x) {
  dvar_vector::operator=(x);
  return *this;
}

param_init_vector& param_init_vector::operator=(const dvar_vector& x) {
  dvar_vector::operator=(x);
  return *this;
}

param_init_vector& param_init_vector::operator=(const dvector& x) {
  dvar_vector::operator=(x);
  return *this;
}

void param_init_vector::setshare(const index_type& sf, const index_type& af) {
  setshare_vector(*this, sf, af);
}

// Without a sharing record the object has no groups to move or count.
void param_init_vector::shared_set_value_inv(const dvector& x, const int& ii) {
  if (share_flags) shared_set_value_inv_vector(*share_flags, *this, x, ii);
}

// With a sharing record the groups take their entries from x and advance ii; without one, neither
// the elements nor ii change. The penalty is unused because there are no bounds.
void param_init_vector::shared_set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  if (share_flags) shared_set_value_vector(*share_flags, *this, x, ii);
}

// Returns zero without a record, so that a total over the parameters is not raised by this vector.
int param_init_vector::shared_size_count() {
  return share_flags ? shared_size_count_vector(*share_flags) : 0;
}

void param_init_vector::set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  if (is_empty(*this)) return;
  // Zero stands for no scale factor, which also rules out a division by zero in the scaled form.
  if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, scalefactor);
  } else {
    ::set_value(*this, x, ii);
  }
}

// Only the position moves, by one for each element, so that the next object finds its own block of
// the matrix.
void param_init_vector::dev_correction(const dmatrix&, const int& ii) { running(ii) += size_count(); }

void param_init_vector::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  put_unbounded_simulation_bounds(*this, bounds, ii);
}

void param_init_vector::set_value_inv(const dvector& x, const int& ii) {
  // A shared vector writes nothing here and leaves ii alone; its entries are written group by
  // group in shared_set_value_inv. A sharing record for a vector must have dimension 1, and any
  // other is fatal.
  if (share_flags) {
    if (share_flags->get_dimension() != 1) ad_fatal("grouping flags dimension error\n", 1);
    return;
  }
  if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii);
  }
}

void param_init_vector::add_value(const dvector& d, const int& ii) { add_to_values(*this, d, ii); }

void param_init_vector::add_value(const dvector&, const dvector& y, const int& ii, const double&,
                                  const dvector& scale) {
  if (is_empty(*this)) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    // Taken once so that the scale and the step come from the same position. A scale of 0.1 and a
    // step of -3 change the element by -0.3.
    const int k = running(ii)++;
    elem_value(i) += scale(k) * y(k);
  }
}

// Adds g to the elements, exactly as the one-vector add_value adds d. The bounded vector replaces
// this with a calculation that fills both vectors.
void param_init_vector::get_jacobian(const dvector&, const dvector& g, const int& ii) {
  add_to_values(*this, g, ii);
}

void param_init_vector::copy_value_to_vector(const dvector& y, const int& ii) { copy_values(*this, y, ii); }

void param_init_vector::restore_value_from_vector(const dvector& y, const int& ii) {
  restore_values(*this, y, ii);
}

void param_init_vector::sd_scale(const dvector& d, const dvector&, const int& ii) {
  // The element is the flat entry divided by the scale factor, so its slope is 1/s: 0.2 for a
  // factor of 5.
  fill_entries(*this, d, ii, scalefactor != 0.0 ? 1.0 / scalefactor : 1.0);
}

void param_init_vector::sd_vscale(const dvar_vector& d, const dvar_vector&, const int& ii) {
  fill_variable_entries(*this, d, ii);
}

void param_init_vector::mc_scale(const dvector& d, const dvector&, const int& ii) {
  fill_entries(*this, d, ii, 1.0);
}

void param_init_vector::curv_scale(const dvector& d, const dvector&, const int& ii) {
  // The unbounded map is linear and has no curvature.
  fill_entries(*this, d, ii, 0.0);
}

void param_init_vector::hess_scale(const dvector&, const dvector&, const int&) {}

int param_init_vector::size_count() { return element_count(*this); }

void param_init_vector::save_value() { save_vector(*this, label()); }

void param_init_vector::bsave_value() { bsave_vector(*this); }

void param_init_vector::save_value(const std::ofstream& s, int prec) { save_vector(*this, s, prec); }

const char* param_init_vector::label() { return static_cast<const char*>(name); }

void param_init_vector::restore_value(const std::ifstream& s) { restore_vector(*this, s); }

cifstream& operator>>(cifstream& s, const param_init_vector& x) {
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    s >> x(i);
    // A failed read is reported with its index, and the loop goes on. The stream is returned in
    // whatever state it ends, so the caller has to test it.
    if (s.fail()) {
      std::cerr << "Error reading element " << i << " of the vector "
                << static_cast<const char*>(x.get_name()) << "\n";
    }
  }
  return s;
}

// ---- param_init_bounded_vector ----

void param_init_bounded_vector::allocate(int lb, int ub, double lower, double upper, int phase,
                                         const char* name) {
  // The bounds are set before registration and before any value is chosen, because the fallback
  // below is worked out from them.
  minb = lower;
  maxb = upper;
  // Bounds out of order or equal would make every transform of the elements
  // divide by zero or run backwards.
  check_bounds(name, minb, maxb);
  named_dvar_vector::allocate(lb, ub, name);
  if (is_empty(*this)) {
    initial_params::allocate(-1);
    return;
  }
  initial_params::allocate(phase);
  if (read_initial_values(*this)) return;
  // Only a value that was explicitly given and lies strictly between the bounds is kept. With
  // bounds -1 and 3, an initial value of 5 is replaced by 1.
  if (!(initial_value_flag && minb < initial_value && initial_value < maxb)) {
    // The midpoint is stored in initial_value itself, so the object remembers it, whereas the
    // bounded number leaves that field unchanged.
    initial_value = 0.5 * (minb + maxb);
  }
  set_values(*this, initial_value);
}

void param_init_bounded_vector::allocate(int lb, int ub, double lower, double upper, const char* name) {
  allocate(lb, ub, lower, upper, 1, name);
}

void param_init_bounded_vector::set_value(const dvar_vector& x, const int& ii, const dvariable& pen) {
  if (is_empty(*this)) return;
  // Sampling is tested first, so during that phase neither the scale factor nor the penalty takes
  // part.
  if (mc_phase) {
    set_value_mc(*this, x, ii, minb, maxb);
  } else if (scalefactor != 0.0) {
    ::set_value(*this, x, ii, minb, maxb, pen, scalefactor);
  } else {
    ::set_value(*this, x, ii, minb, maxb, pen);
  }
}

void param_init_bounded_vector::dev_correction(const dmatrix&, const int& ii) { running(ii) += size_count(); }

void param_init_bounded_vector::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  if (is_empty(*this)) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    // Distances from the current element to the bounds: with bounds 0 and 1 and an element of
    // 0.25, they are -0.25 and 0.75.
    put_simulation_bounds(bounds, ii, minb - elem_value(i), maxb - elem_value(i));
  }
}

void param_init_bounded_vector::set_value_inv(const dvector& x, const int& ii) {
  if (is_empty(*this)) return;
  // The branches must stand in the same order as in set_value. Otherwise a value stored with one
  // map would be read back with another.
  if (mc_phase) {
    set_value_inv_mc(*this, x, ii, minb, maxb);
  } else if (scalefactor != 0.0) {
    ::set_value_inv(*this, x, ii, minb, maxb, scalefactor);
  } else {
    ::set_value_inv(*this, x, ii, minb, maxb);
  }
}

// Adds to the elements directly, outside the bound transform; the overload below is the one that
// takes the bounds into account.
void param_init_bounded_vector::add_value(const dvector& d, const int& ii) { add_to_values(*this, d, ii); }

// The soft-bounded step of each element, assigned through the element's
// variable (recorded only while recording is on).
void param_init_bounded_vector::add_value(const dvector& jac, const dvector& y, const int& ii, const double&,
                                          const dvector& scale) {
  // In the loop, bounded_random_step receives the old element and both bounds, and it advances ii
  // itself, so no index is taken here.
  if (is_empty(*this)) return;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    (*this)(i) = bounded_random_step(jac, y, scale, ii, elem_value(i), minb, maxb);
  }
}

void param_init_bounded_vector::get_jacobian(const dvector& y, const dvector& g, const int& ii) {
  if (is_empty(*this)) return;
  // The flat values, indexed like the elements.
  dvector u(indexmin(), indexmax());
  // A separate position starting at the lowest index fills u under the element indices. ii must
  // stay put, because the loop below still needs it to address y and g.
  int k = indexmin();
  set_value_inv(u, k);
  const double c = 1.570795;
  for (int i = indexmin(); i <= indexmax(); ++i) {
    // The flat value u is expressed as atan(t) / c, so t is an unbounded coordinate for it.
    const double t = std::tan(c * u(i));
    const int j = running(ii)++;
    // Both vectors are outputs here, although they are passed as constant references.
    const_cast<dvector&>(y)(j) = t;
    // This is du/dt for u = atan(t) / c. At u = 0, t is 0 and the entry is 1 / c, about 0.637; at
    // u = 0.5, t is close to 1 and the entry is about 0.318.
    const_cast<dvector&>(g)(j) = 1.0 / ((t * t + 1.0) * c);
  }
}

void param_init_bounded_vector::copy_value_to_vector(const dvector& y, const int& ii) {
  copy_values(*this, y, ii);
}

void param_init_bounded_vector::restore_value_from_vector(const dvector& y, const int& ii) {
  restore_values(*this, y, ii);
}

// Fills the slope of each element with respect to its flat entry. The cases match those of
// set_value, so the slope belongs to the map that is in use.
void param_init_bounded_vector::sd_scale(const dvector& d, const dvector& x, const int& ii) {
  if (is_empty(*this)) return;
  double unused_penalty = 0.0;
  for (int k = 0; k < size(); ++k) {
    // Copied on each pass before entry() advances ii, so that the slope is evaluated at the
    // position it is written to.
    const int i = ii;
    if (mc_phase) {
      entry(d, ii) = ndfboundp_mc(x(i), minb, maxb, unused_penalty);
    } else if (scalefactor != 0.0) {
      // The scale factor enters twice: inside, to recover the argument of the bound map, and
      // outside, by the chain rule.
      entry(d, ii) = ndfboundp(x(i) / scalefactor, minb, maxb, unused_penalty) / scalefactor;
    } else {
      entry(d, ii) = ndfboundp(x(i), minb, maxb, unused_penalty);
    }
  }
}

void param_init_bounded_vector::sd_vscale(const dvar_vector& d, const dvar_vector& x, const int& ii) {
  // An empty vector has a count of zero, so no separate test is needed.
  for (int k = 0; k < size_count(); ++k) {
    // Reads x and writes d at one position; advancing ii in both subscripts would skip entries.
    const int i = running(ii)++;
    d(i) = dfboundp(x(i), minb, maxb);
  }
}

// w holds the flat values on the arctangent map's scale.
void param_init_bounded_vector::mc_scale(const dvector& d, const dvector& w, const int& ii) {
  for (int k = 0; k < size_count(); ++k) {
    // entry() moves ii, so the position in w is fixed beforehand.
    const int i = ii;
    entry(d, ii) = monte_carlo_slope_ratio_at_flat(w(i), minb, maxb);
  }
}

void param_init_bounded_vector::curv_scale(const dvector& d, const dvector& x, const int& ii) {
  // Required by the signature of nd2fboundp and then dropped; a curvature calculation must not add
  // to the penalty.
  double unused_penalty = 0.0;
  for (int k = 0; k < size_count(); ++k) {
    const int i = ii;
    entry(d, ii) = nd2fboundp(x(i), minb, maxb, unused_penalty);
  }
}

// There is nothing to fill, and ii is not advanced.
void param_init_bounded_vector::hess_scale(const dvector&, const dvector&, const int&) {}

int param_init_bounded_vector::size_count() { return element_count(*this); }

// The files hold the elements between their bounds, not the flat entries, so they can be read back
// without the bound transform.
void param_init_bounded_vector::save_value() { save_vector(*this, label()); }

void param_init_bounded_vector::bsave_value() { bsave_vector(*this); }

void param_init_bounded_vector::save_value(const std::ofstream& s, int prec) { save_vector(*this, s, prec); }

const char* param_init_bounded_vector::label() { return static_cast<const char*>(name); }

void param_init_bounded_vector::restore_value(const std::ifstream& s) { restore_vector(*this, s); }

// ---- assignments of param_init_bounded_vector ----

param_init_bounded_vector& param_init_bounded_vector::operator=(double x) {
  // This and the following assignments store elements as given, without comparing them with the
  // bounds. Bounds, phase and scale factor are not changed.
  dvar_vector::operator=(x);
  return *this;
}

param_init_bounded_vector& param_init_bounded_vector::operator=(const prevariable& x) {
  dvar_vector::operator=(x);
  return *this;
}

param_init_bounded_vector& param_init_bounded_vector::operator=(const dvar_vector& x) {
  dvar_vector::operator=(x);
  return *this;
}

param_init_bounded_vector& param_init_bounded_vector::operator=(const dvector& x) {
  dvar_vector::operator=(x);
  return *this;
}
