// Allocation and the registry operations of the 3-d array parameter. Every
// operation walks the slices, their rows and each row's columns in order,
// the array's order in the flat vector, the vectors of the analyses and the
// parameter files.
#include "parameters/param_init_d3array.hpp"

#include <istream>

#include "containers/ad_integer.hpp"
#include "containers/index_type.hpp"
#include "containers/size_count.hpp"
#include "engine/exit_hooks.hpp"
#include "io/binary_array_io.hpp"
#include "io/binary_streams.hpp"
#include "io/cifstream.hpp"
#include "io/cifstream_arrays.hpp"
#include "io/text_variable_array_io.hpp"
#include "parameters/flat_vector_transfer.hpp"
#include "parameters/initial_value_files.hpp"
#include "parameters/parameter_copy_restore.hpp"
#include "parameters/registry_walk.hpp"
#include "parameters/sampling_steps.hpp"
#include "parameters/shared_parameters.hpp"
#include "program/ad_comm.hpp"

using namespace registry_walk;
using namespace sampling_steps;

namespace {

bool is_allocated(const dvar3_array& a) { return a.get_shape() != nullptr; }

// f(row, column) for every element of every allocated row of every
// allocated slice, in flat order.
template <class F>
void for_each_element(const dvar3_array& a, F f) {
  // slicemin() and slicemax() are asked only of an array with storage; without it f is not called
  // and ii stays where it is.
  if (!is_allocated(a)) return;
  for (int k = a.slicemin(); k <= a.slicemax(); ++k) {
    const dvar_matrix& m = a(k);
    if (!m.get_shape()) continue;
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      const dvar_vector& row = m(i);
      if (!row) continue;
      // f gets the row and column instead of a value, so a callback can read or change the element
      // or just count it. Each callback moves ii itself, once per call, so slices and rows without
      // storage take no places in the vectors.
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) f(row, j);
    }
  }
}

}  // namespace

void param_init_d3array::allocate(int smin, int smax, int rmin, int rmax, int cmin, int cmax, int phase,
                                  const char* name) {
  named_dvar3_array::allocate(smin, smax, rmin, rmax, cmin, cmax, name);
  // Registration comes before the storage test, so an array without storage is registered too,
  // with the phase it was given.
  initial_params::allocate(phase);
  if (!is_allocated(*this)) return;
  const double v = initial_value;
  for (int k = slicemin(); k <= slicemax(); ++k) {
    const dvar_matrix& m = (*this)(k);
    if (!m.get_shape()) continue;
    // One call reads the whole slice. It returns false only when no initial-value file is open,
    // and a failed read ends the run, so a slice is either read in full or filled in full.
    if (read_initial_values(m)) continue;
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      const dvar_vector& row = m(i);
      if (!row) continue;
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) row.elem_value(j) = v;
    }
  }
}

void param_init_d3array::allocate(int smin, int smax, int rmin, int rmax, int cmin, int cmax,
                                  const char* name) {
  allocate(smin, smax, rmin, rmax, cmin, cmax, 1, name);
}

void param_init_d3array::allocate(const ad_integer& smin, const ad_integer& smax, const index_type& rmin,
                                  const index_type& rmax, const index_type& cmin, const index_type& cmax,
                                  int phase, const char* name) {
  dvar3_array::allocate(smin, smax, rmin, rmax, cmin, cmax);
  model_name_tag::allocate(name);
  initial_params::allocate(phase);
  if (!is_allocated(*this)) return;
  const double v = initial_value;
  for (int k = slicemin(); k <= slicemax(); ++k) {
    const dvar_matrix& m = (*this)(k);
    if (!m.get_shape()) continue;
    for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
      const dvar_vector& row = m(i);
      if (!row) continue;
      // Reading row by row lets the walk pass over rows without storage, which have no values in
      // the file; the order is slice, then row, then column.
      if (read_initial_values(row)) continue;
      for (int j = row.indexmin(); j <= row.indexmax(); ++j) row.elem_value(j) = v;
    }
  }
}

void param_init_d3array::allocate(const ad_integer& smin, const ad_integer& smax, const index_type& rmin,
                                  const index_type& rmax, const index_type& cmin, const index_type& cmax,
                                  const char* name) {
  allocate(smin, smax, rmin, rmax, cmin, cmax, 1, name);
}

void param_init_d3array::setshare(const index_type& sf, const index_type& af) {
  setshare_matrix(*this, slicemin(), slicemax(), sf, af);
}

// Without a sharing record the object has no groups to move or count.
void param_init_d3array::shared_set_value_inv(const dvector& x, const int& ii) {
  if (share_flags) shared_set_value_inv_d3array(*share_flags, *this, x, ii);
}

void param_init_d3array::shared_set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  if (share_flags) shared_set_value_d3array(*share_flags, *this, x, ii);
}

int param_init_d3array::shared_size_count() {
  return share_flags ? shared_size_count_d3array(*share_flags, *this) : 0;
}

// The penalty stays untouched, since without bounds there is nothing to penalise. The cast and the
// :: reach the free transfer for arrays; the plain name would find this class's own members.
void param_init_d3array::set_value(const dvar_vector& x, const int& ii, const dvariable&) {
  ::set_value(static_cast<dvar3_array&>(*this), x, ii);
}

// Nothing in the matrix is changed, but ii still has to pass this object's entries, or the next
// object would work on the wrong block. For 2 slices of 3 rows and 4 columns, ii goes from 1 to
// 25.
void param_init_d3array::dev_correction(const dmatrix&, const int& ii) { running(ii) += size_count(); }

void param_init_d3array::set_simulation_bounds(const dmatrix& bounds, const int& ii) {
  for_each_element(*this, [&](const dvar_vector&, int) {
    put_simulation_bounds(bounds, ii, -unbounded_step, unbounded_step);
  });
}

void param_init_d3array::set_value_inv(const dvector& x, const int& ii) {
  ::set_value_inv(static_cast<const dvar3_array&>(*this), x, ii);
}

// Adds d(ii) to each value without recording.
void param_init_d3array::add_value(const dvector& d, const int& ii) {
  for_each_element(*this, [&](const dvar_vector& row, int j) { row.elem_value(j) += d(running(ii)++); });
}

void param_init_d3array::add_value(const dvector&, const dvector& y, const int& ii, const double&,
                                   const dvector& scale) {
  for_each_element(*this, [&](const dvar_vector& row, int j) {
    // Taken once so that scale and y are read at the same place and ii moves by one. With scale(k)
    // = 0.5 and y(k) = 2 the value grows by 1. The Jacobian argument is left unwritten.
    const int k = running(ii)++;
    row.elem_value(j) += scale(k) * y(k);
  });
}

void param_init_d3array::get_jacobian(const dvector&, const dvector&, const int&) {
  ad_fatal(" Error -- void param_init_number::add_value(BOR_CONST dvector& ndev,BOR_CONST int& ii)"
           " has not yet been defined",
           1);
}

void param_init_d3array::copy_value_to_vector(const dvector& y, const int& ii) {
  ::copy_value_to_vector(static_cast<const dvar3_array&>(*this), y, ii);
}

// Undoes copy_value_to_vector, and needs the vector and the starting ii that call was given,
// because entries are matched to elements by position alone.
void param_init_d3array::restore_value_from_vector(const dvector& y, const int& ii) {
  ::restore_value_from_vector(static_cast<dvar3_array&>(*this), y, ii);
}

void param_init_d3array::sd_scale(const dvector& d, const dvector&, const int& ii) {
  // The flat entry is the value itself, so its slope is 1; the vector argument is not read.
  for_each_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 1.0; });
}

void param_init_d3array::sd_vscale(const dvar_vector& d, const dvar_vector&, const int& ii) {
  for_each_element(*this, [&](const dvar_vector&, int) { d(running(ii)++) = 1.0; });
}

void param_init_d3array::mc_scale(const dvector& d, const dvector&, const int& ii) {
  for_each_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 1.0; });
}

void param_init_d3array::curv_scale(const dvector& d, const dvector&, const int& ii) {
  // The slope is constant, so the second derivative is 0.
  for_each_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 0.0; });
}

void param_init_d3array::hess_scale(const dvector& d, const dvector&, const int& ii) {
  for_each_element(*this, [&](const dvar_vector&, int) { entry(d, ii) = 0.0; });
}

int param_init_d3array::size_count() { return ::size_count(static_cast<const dvar3_array&>(*this)); }

// "# name:", the array's text form, a line end.
void param_init_d3array::save_value() {
  std::ofstream* s = ad_comm::global_savefile;
  if (!s || !is_allocated(*this)) return;
  write_label_line(*s, label());
  *s << static_cast<const dvar3_array&>(*this) << '\n';
}

void param_init_d3array::bsave_value() {
  uostream* s = ad_comm::global_bsavefile;
  if (!s || !is_allocated(*this)) return;
  // Values only, with no label, so a reader has to rely on the order of the objects.
  static_cast<const uostream&>(*s) << static_cast<const dvar3_array&>(*this);
}

void param_init_d3array::save_value(const std::ofstream& s, int prec) {
  std::ofstream& out = const_cast<std::ofstream&>(s);
  // A prec of 6 gives a width of 12. The precision stays set on the stream after the call, so
  // later output is affected too.
  out.width(prec + 6);
  out.precision(prec);
  out << static_cast<const dvar3_array&>(*this) << '\n';
}

const char* param_init_d3array::label() { return static_cast<const char*>(name); }

void param_init_d3array::restore_value(const std::ifstream& s) {
  // The casts drop const, since reading moves the stream, and name the istream and array types to
  // pick the array's text reader.
  static_cast<std::istream&>(const_cast<std::ifstream&>(s)) >> static_cast<const dvar3_array&>(*this);
}

// Without the cast to the base array this operator would call itself without end.
cifstream& operator>>(cifstream& s, param_init_d3array& p) { return s >> static_cast<const dvar3_array&>(p); }
